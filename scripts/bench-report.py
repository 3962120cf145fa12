#!/usr/bin/env python3
"""Prints the speed goals: each figure of this run beside its goal and its baseline.

Usage: bench-report.py RESULTS_DIR BASELINES_JSON. RESULTS_DIR holds the JSON output of
each benchmark program (NAME.json) and campaign.txt, the summaries of whole campaigns.
"""
import json
import re
import statistics
import sys
from pathlib import Path


def medians(results_dir):
    """name -> the median aggregate's row, for every benchmark program's JSON output."""
    rows = {}
    for path in sorted(Path(results_dir).glob("*_bench.json")):
        try:
            data = json.loads(path.read_text())
        except (OSError, ValueError) as e:
            print(f"{path.name}: unreadable ({e})", file=sys.stderr)
            continue
        for b in data.get("benchmarks", []):
            if b.get("aggregate_name") == "median":
                rows[b["run_name"]] = b
    return rows


def find(rows, prefix):
    for name, row in rows.items():
        if name == prefix or name.startswith(prefix + "/"):
            return row
    return None


def cpu(rows, prefix):
    row = find(rows, prefix)
    return row["cpu_time"] if row else None


def counter(rows, prefix, key):
    row = find(rows, prefix)
    return row.get(key) if row else None


def ratio(a, b):
    return a / b if a is not None and b else None


def campaign_speed(results_dir):
    text = (Path(results_dir) / "campaign.txt").read_text() if (Path(results_dir) / "campaign.txt").exists() else ""
    speeds = [float(m) for m in re.findall(r"\((\d+)x real time\)", text)]
    return statistics.median(speeds) if speeds else None


def figures(rows, results_dir):
    """(name, value, unit, goal text, goal test) for each goal; a figure shown for comparison
    only has no goal test."""
    return [
        ("whole campaign, simulated per wall second", campaign_speed(results_dir), "x real time",
         ">= 2000", lambda v: v >= 2000),
        ("game's car with its behaviours / bare Bullet car (processor time)",
         ratio(cpu(rows, "BM_GameCar/0"), cpu(rows, "BM_BareBullet")), "x", "<= 0.8", lambda v: v <= 0.8),
        ("1,000 extra static boxes / none, game's car, cost per frame",
         ratio(cpu(rows, "BM_GameCarFrames/1000"), cpu(rows, "BM_GameCarFrames/0")), "x", "< 1.10", lambda v: v < 1.10),
        ("1,000 extra static boxes / none, game's car, whole run with the load",
         ratio(cpu(rows, "BM_GameCar/1000"), cpu(rows, "BM_GameCar/0")), "x", "-", None),
        ("mode 3 level 10, 99th percentile frame (processor time)",
         counter(rows, "BM_LevelFrames/3/10", "p99_us"), "us", "<= 50", lambda v: v <= 50),
        ("heaviest level, arena or timed, 99th percentile frame (processor time)",
         counter(rows, "BM_CampaignFrames", "heaviest_level_p99_us"), "us", "<= 50", lambda v: v <= 50),
        ("whole campaign, longest frame, scene loads included (processor time)",
         counter(rows, "BM_CampaignFrames", "max_us"), "us", "<= 500", lambda v: v <= 500),
        ("whole campaign, frames over 0.5 ms", counter(rows, "BM_CampaignFrames", "frames_over_500us"), "",
         "0", lambda v: v == 0),
        ("run recording on / off, campaign of 20 level runs (processor time, %)",
         counter(rows, "BM_RecordingAndReplay", "overhead_pct"), "%", "< 2", lambda v: v < 2),
        ("replay / campaign, median level frame (processor time)",
         counter(rows, "BM_RecordingAndReplay", "frame_cost_ratio"), "x", "<= 1.05", lambda v: v <= 1.05),
        ("replay / campaign, level seconds simulated per processor second, fresh game included",
         counter(rows, "BM_RecordingAndReplay", "replay_vs_campaign"), "x", "-", None),
        ("durable saved-setting writes / disk append + fdatasync (rate)",
         ratio(counter(rows, "BM_SetIntOverwrite", "items_per_second"),
               counter(rows, "BM_DiskAppendFdatasync", "items_per_second")), "x", ">= 0.9", lambda v: v >= 0.9),
    ]


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    rows = medians(sys.argv[1])
    try:
        baselines = json.loads(Path(sys.argv[2]).read_text())["figures"]
    except (OSError, ValueError, KeyError) as e:
        print(f"{sys.argv[2]}: no baselines ({e})", file=sys.stderr)
        baselines = {}
    width = 72
    print(f"{'figure':<{width}} {'now':>10} {'goal':>8} {'baseline':>10} {'now/base':>9}  goal")
    for name, value, unit, goal, test in figures(rows, sys.argv[1]):
        base = baselines.get(name)
        now = "-" if value is None else f"{value:.3g}" if value < 100 else f"{value:.0f}"
        was = "-" if base is None else f"{base:.3g}" if base < 100 else f"{base:.0f}"
        r = ratio(value, base)
        rel = "-" if r is None else f"{r:.2f}"
        met = "-" if value is None or test is None else ("met" if test(value) else "NOT MET")
        print(f"{name:<{width}} {now:>10} {goal:>8} {was:>10} {rel:>9}  {met} {unit}".rstrip())
    return 0


if __name__ == "__main__":
    sys.exit(main())
