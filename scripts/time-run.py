#!/usr/bin/env python3
"""Runs a command, appends what it prints on standard output to FILE, then a line
"cpu: USER SYS" with the processor seconds the whole process took (the kernel's own
accounting, microseconds apart).

Usage: time-run.py FILE COMMAND [ARG ...]. Standard error goes to /dev/null. The exit
status is the command's.
"""
import os
import subprocess
import sys


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], "ab") as out:
        proc = subprocess.Popen(sys.argv[2:], stdout=out, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(proc.pid, 0)
        out.write(f"cpu: {usage.ru_utime:.6f} {usage.ru_stime:.6f}\n".encode())
    return os.waitstatus_to_exitcode(status)


if __name__ == "__main__":
    sys.exit(main())
