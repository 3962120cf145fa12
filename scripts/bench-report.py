#!/usr/bin/env python3
"""Prints the speed goals: each figure of this run beside its goal and its anchor.

Usage: bench-report.py RESULTS_DIR BASELINES_JSON [--save COMMIT]. RESULTS_DIR holds the JSON output of
each benchmark program (NAME.json, every repetition's row), campaign.txt (the summaries of
whole campaigns, each followed by a "cpu: USER SYS" line) and window_bench.txt.

A ratio ("now / anchor") is taken repetition by repetition: the benchmark programs run with
their repetitions interleaved, so the i-th run of a figure and the i-th run of its anchor
were measured side by side in this run; the median of those ratios is shown with their
minimum and maximum. An anchor's own figure is shown beside it. The baselines of
BASELINES_JSON, measured on the commit they name, are shown for reference only: no ratio is
formed with a figure from another day. With --save, this run's medians become the
baselines, recorded as measured on COMMIT (the commit the release build was made from).
"""
import json
import re
import statistics
import sys
from pathlib import Path


def load_rows(results_dir):
    """run name -> {"reps": [row by repetition index], "median": the median aggregate row}."""
    rows = {}
    for path in sorted(Path(results_dir).glob("*_bench.json")):
        try:
            data = json.loads(path.read_text())
        except (OSError, ValueError) as e:
            print(f"{path.name}: unreadable ({e})", file=sys.stderr)
            continue
        for b in data.get("benchmarks", []):
            entry = rows.setdefault(b["run_name"], {"reps": {}, "median": None})
            if b.get("run_type") == "iteration":
                entry["reps"][b.get("repetition_index", 0)] = b
            elif b.get("aggregate_name") == "median":
                entry["median"] = b
    return rows


def find(rows, prefix):
    for name, entry in rows.items():
        if name == prefix or name.startswith(prefix + "/"):
            return entry
    return None


class Series:
    """Several measurements of one figure: median, minimum, maximum."""

    def __init__(self, values):
        self.values = [v for v in values if v is not None]

    def __bool__(self):
        return bool(self.values)

    @property
    def median(self):
        return statistics.median(self.values)

    def spread(self):
        return "" if len(self.values) < 2 else f"{fmt(min(self.values))}-{fmt(max(self.values))}"


def values(rows, prefix, key):
    """Every repetition's value of `key` ("cpu_time" or a counter), else the median row's."""
    entry = find(rows, prefix)
    if not entry:
        return Series([])
    if entry["reps"]:
        return Series(r.get(key) for _, r in sorted(entry["reps"].items()))
    return Series([entry["median"].get(key)] if entry["median"] else [])


def pairs(rows, a, b, key="cpu_time"):
    """a / b repetition by repetition (both measured in the same interleaved pass)."""
    ea, eb = find(rows, a), find(rows, b)
    if not ea or not eb:
        return Series([])
    common = sorted(set(ea["reps"]) & set(eb["reps"]))
    return Series(ea["reps"][i][key] / eb["reps"][i][key] for i in common
                  if ea["reps"][i].get(key) and eb["reps"][i].get(key))


def campaigns(results_dir):
    """Simulated seconds per processor second of each whole campaign (one core), and the
    game's own figure, simulated per wall second."""
    path = Path(results_dir) / "campaign.txt"
    text = path.read_text() if path.exists() else ""
    per_cpu, per_wall = [], []
    for m in re.finditer(r"simulated time: ([\d.]+) s real.*?\((\d+)x real time\).*?cpu: ([\d.]+) ([\d.]+)", text, re.S):
        simulated, wall_x, user, sys_ = float(m[1]), float(m[2]), float(m[3]), float(m[4])
        per_cpu.append(simulated / (user + sys_) if user + sys_ > 0 else None)
        per_wall.append(wall_x)
    hashes = sorted(set(re.findall(r"physics hash: (\w+)", text)))
    return Series(per_cpu), Series(per_wall), hashes


def replays(results_dir):
    """Level seconds per processor second of whole replay processes, and how many verified
    of how many."""
    path = Path(results_dir) / "replays.txt"
    text = path.read_text() if path.exists() else ""
    simulated = cpu = 0.0
    runs = verified = 0
    for m in re.finditer(r"replay (verified|differs)[^\n]*?(?:: (\d+) s,[^\n]*)?\ncpu: ([\d.]+) ([\d.]+)", text):
        runs += 1
        cpu += float(m[3]) + float(m[4])
        if m[1] == "verified":
            verified += 1
            simulated += float(m[2])
    return (simulated / cpu if cpu > 0 and verified else None), verified, runs


def window(results_dir):
    """The window benchmark's figures: fps and p99 of the windowed run, the steady and
    typical shares, the heaviest level and the headless frame cost."""
    path = Path(results_dir) / "window_bench.txt"
    text = path.read_text() if path.exists() else ""
    out = {}
    m = re.search(r"window: +frames: (\d+), frame time median ([\d.]+) ms \(([\d.]+) fps\), p99 ([\d.]+) ms, "
                  r"max ([\d.]+) ms; time in frames over 1/60 s ([\d.]+) % \(steady\), over 1/30 s ([\d.]+) % \(typical\)",
                  text)
    if m:
        out.update(fps=float(m[3]), p99=float(m[4]), max=float(m[5]), steady=float(m[6]), typical=float(m[7]))
    m = re.search(r"heaviest arena level: (mode \d+ level \d+)", text)
    if m:
        out["level"] = m[1]
    m = re.search(r"headless: frames: \d+, engine time per frame median ([\d.]+) us", text)
    if m:
        out["headless_us"] = float(m[1])
    m = re.search(r"renderer: ([^;\n]+)", text)
    if m:
        out["renderer"] = m[1]
    return out


def fmt(v):
    if v is None:
        return "-"
    return f"{v:.3g}" if abs(v) < 100 else f"{v:.0f}"


def figures(rows, results_dir):
    """(name, Series, unit, goal text, goal test, anchor text) for each figure; a figure shown
    for comparison only has no goal test."""
    cpu_x, wall_x, _ = campaigns(results_dir)
    replay_x, verified, replayed = replays(results_dir)
    level_x = values(rows, "BM_CampaignFrames", "level_x")
    first_runs_x = values(rows, "BM_RecordingAndReplay", "campaign_level_x")
    win = window(results_dir)
    one = lambda key: Series([win.get(key)])

    def anchor(prefix, key="cpu_time", unit="ms"):
        s = values(rows, prefix, key)
        return f"{prefix} {fmt(s.median) if s else '-'} {unit}"

    def rate(prefix):
        s = values(rows, prefix, "items_per_second")
        return f"{prefix} {fmt(s.median) if s else '-'}/s"

    return [
        ("whole campaign, simulated per processor second (one core)", cpu_x, "x", ">= 5000",
         lambda v: v >= 5000, f"per wall second {fmt(wall_x.median) if wall_x else '-'}"),
        ("game's car with its behaviours / tuned bare Bullet car (processor time)",
         pairs(rows, "BM_GameCar/0", "BM_BareBulletTuned"), "x", "<= 0.8", lambda v: v <= 0.8,
         f"{anchor('BM_GameCar/0')} vs {anchor('BM_BareBulletTuned')}"),
        ("game's car with its behaviours / naive bare Bullet car (processor time)",
         pairs(rows, "BM_GameCar/0", "BM_BareBullet"), "x", "-", None, anchor("BM_BareBullet")),
        ("1,000 extra static boxes / none, game's car, cost per frame",
         pairs(rows, "BM_GameCarFrames/1000", "BM_GameCarFrames/0"), "x", "< 1.10", lambda v: v < 1.10,
         anchor("BM_GameCarFrames/0")),
        ("1,000 extra static boxes / none, game's car, whole run with the load",
         pairs(rows, "BM_GameCar/1000", "BM_GameCar/0"), "x", "-", None, anchor("BM_GameCar/0")),
        ("mode 3 level 10, 99th percentile frame (processor time)",
         values(rows, "BM_LevelFrames/3/10", "p99_us"), "us", "<= 50", lambda v: v <= 50, ""),
        ("heaviest level of the campaign, 99th percentile frame (processor time)",
         values(rows, "BM_CampaignFrames", "heaviest_level_p99_us"), "us", "<= 50", lambda v: v <= 50, ""),
        ("whole campaign, longest frame, scene loads included (processor time)",
         values(rows, "BM_CampaignFrames", "max_us"), "us", "<= 500", lambda v: v <= 500, ""),
        ("whole campaign, frames over 0.5 ms", values(rows, "BM_CampaignFrames", "frames_over_500us"), "",
         "0", lambda v: v == 0, ""),
        ("run recording on / off, campaign of 20 level runs (processor time, %)",
         values(rows, "BM_RecordingAndReplay", "overhead_pct"), "%", "< 2", lambda v: v < 2,
         "interleaved pairs in the benchmark"),
        ("replay / campaign, median level frame (processor time)",
         values(rows, "BM_RecordingAndReplay", "frame_cost_ratio"), "x", "<= 1.05", lambda v: v <= 1.05,
         anchor("BM_RecordingAndReplay", "campaign_frame_median_us", "us")),
        ("replay / campaign, level seconds simulated per processor second, fresh game included",
         values(rows, "BM_RecordingAndReplay", "replay_vs_campaign"), "x", "-", None,
         anchor("BM_RecordingAndReplay", "campaign_level_x", "x")),
        ("whole-process replays / campaign, level seconds per processor second",
         Series([replay_x / level_x.median if replay_x and level_x else None]), "x", ">= 0.8", lambda v: v >= 0.8,
         f"replays {fmt(replay_x)} x ({verified} of {replayed} verified) vs the same runs in the campaign "
         f"{fmt(level_x.median) if level_x else '-'} x"),
        ("whole-process replays / the campaign's first 20 level runs, level seconds per processor second",
         Series([replay_x / first_runs_x.median if replay_x and first_runs_x else None]), "x", "-", None,
         f"first 20 runs {fmt(first_runs_x.median) if first_runs_x else '-'} x (lighter levels than the whole campaign's)"),
        ("replay viewer, a seek to the end of the longest run (timed level 20, processor time)",
         values(rows, "BM_SeekInTheLongestRun/125", "cpu_time"), "ms", "< 100", lambda v: v < 100, ""),
        ("every author run of data/ghosts verified, one after the other (wall time)",
         values(rows, "BM_VerifyEveryAuthorRun", "real_time"), "s", "< 60", lambda v: v < 60, ""),
        ("durable saved-setting writes per second", values(rows, "BM_SetIntOverwrite", "items_per_second"), "/s",
         ">= 5000", lambda v: v >= 5000, rate("BM_DiskAppendFdatasync")),
        ("durable saved-setting writes / disk append + fdatasync (rate)",
         pairs(rows, "BM_SetIntOverwrite", "BM_DiskAppendFdatasync", "items_per_second"), "x", ">= 0.9",
         lambda v: v >= 0.9, rate("BM_DiskAppendFdatasync")),
        ("window at 1280x720 on the heaviest level, median frame rate", one("fps"), "fps",
         ">= 60", lambda v: v >= 60, f"{win.get('level', '-')}; {win.get('renderer', '')}"),
        ("window, 99th percentile frame", one("p99"), "ms", "<= 33", lambda v: v <= 33, ""),
        ("window, share of the time in frames over 1/60 s (steady)", one("steady"), "%", "-", None, ""),
        ("window, share of the time in frames over 1/30 s (typical)", one("typical"), "%", "-", None, ""),
        ("window's level headless, median frame (engine time)", one("headless_us"), "us", "-", None, ""),
    ]


def save(results_dir, rows, path, commit):
    figures_now = {name: round(series.median, 4) for name, series, *_ in figures(rows, results_dir) if series}
    Path(path).write_text(json.dumps({
        "note": "The medians of one run of make bench (scripts/run-benchmarks) on this kind of machine (15 cores, "
                "shared with other builds and test runs), from a release build of the commit named. Measure them "
                "again by building that commit and running make bench.",
        "commit": commit,
        "figures": figures_now}, indent=2) + "\n")


def main():
    args = sys.argv[1:]
    commit = None
    if len(args) == 4 and args[2] == "--save":
        commit = args[3]
        args = args[:2]
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    sys.argv[1:] = args
    rows = load_rows(sys.argv[1])
    if commit:
        save(sys.argv[1], rows, sys.argv[2], commit)
    try:
        saved = json.loads(Path(sys.argv[2]).read_text())
        baselines, commit = saved["figures"], saved.get("commit", "?")
    except (OSError, ValueError, KeyError) as e:
        print(f"{sys.argv[2]}: no baselines ({e})", file=sys.stderr)
        baselines, commit = {}, "?"
    width = max(len(f[0]) for f in figures(rows, sys.argv[1]))
    print(f"{'figure':<{width}} {'now':>7} {'unit':<4} {'min-max':>13} {'goal':>8}  {'met':<7} {'baseline':>8}  "
          "anchor (same run)")
    for name, series, unit, goal, test, anchor in figures(rows, sys.argv[1]):
        now = fmt(series.median) if series else "-"
        met = "-" if not series or test is None else ("met" if test(series.median) else "NOT MET")
        base = baselines.get(name)
        print(f"{name:<{width}} {now:>7} {unit:<4} {series.spread() if series else '':>13} {goal:>8}  {met:<7} "
              f"{fmt(base):>8}  {anchor}".rstrip())
    _, _, hashes = campaigns(sys.argv[1])
    print(f"baselines: bench/baselines.json, measured on commit {commit}")
    if hashes:
        print(f"campaign physics hashes: {', '.join(hashes)} (one per seed)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
