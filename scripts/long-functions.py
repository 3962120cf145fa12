#!/usr/bin/env python3
"""The longest functions and the largest source files of the tree, to find what to split.

Reads function extents from Universal Ctags (lambdas are counted inside the function that
holds them, not on their own) and counts the lines of every .cpp and .hpp file.

    scripts/long-functions.py [--top N] [--over LINES] [DIR ...]   (default: src app)
"""
import argparse
import json
import os
import subprocess
import sys


def sources(dirs):
    for top in dirs:
        for root, _, files in os.walk(top):
            for name in sorted(files):
                if name.endswith((".cpp", ".hpp")):
                    yield os.path.join(root, name)


def functions(files):
    out = subprocess.run(
        ["ctags", "--languages=C++", "--kinds-C++=f", "--fields=+ne", "--output-format=json", "-o", "-", *files],
        check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        tag = json.loads(line)
        if tag.get("_type") != "tag" or tag["name"].startswith("__anon") or "end" not in tag:
            continue
        # Unnamed namespaces show as __anonXXXX: left out of the name.
        scope = "::".join(part for part in tag.get("scope", "").split("::") if part and not part.startswith("__anon"))
        name = f"{scope}::{tag['name']}" if scope else tag["name"]
        yield tag["end"] - tag["line"] + 1, name, f"{tag['path']}:{tag['line']}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--top", type=int, default=15, help="how many of each to list (default 15)")
    parser.add_argument("--over", type=int, help="list every function longer than this many lines instead")
    parser.add_argument("dirs", nargs="*", default=["src", "app"])
    args = parser.parse_args()

    files = list(sources(args.dirs))
    if not files:
        sys.exit("no .cpp or .hpp files under " + " ".join(args.dirs))
    longest = sorted(functions(files), key=lambda f: (-f[0], f[2]))
    if args.over is not None:
        longest = [f for f in longest if f[0] > args.over]
    else:
        longest = longest[: args.top]
    print("lines  function  (where)")
    for length, name, where in longest:
        print(f"{length:5}  {name}  ({where})")

    if args.over is None:
        sizes = []
        for path in files:
            with open(path, encoding="utf-8", errors="replace") as f:
                sizes.append((sum(1 for _ in f), path))
        sizes.sort(key=lambda s: (-s[0], s[1]))
        print("\nlines  file")
        for count, path in sizes[: args.top]:
            print(f"{count:5}  {path}")


if __name__ == "__main__":
    main()
