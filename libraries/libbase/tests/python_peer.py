"""A small peer for the tests of the shared Python-peer helper.

Usage: python_peer.py <log> <mode>. Modes:
  serve    prints "PORT 4321", writes two lines and the start of a third to
           the log, confirms each command line on stdin with "ACK <n>" and
           prints "BYE" when stdin closes;
  quiet    as serve, but never confirms a command;
  ports    prints "PORTS 1 2 3" and waits for stdin to close;
  noport   prints "PORT abc" and waits;
  missing  exits with status 3, as a script that lacks a module;
  fail     prints "boom" and exits with status 1.
"""
import sys

log, mode = sys.argv[1], sys.argv[2]

if mode == "missing":
    sys.exit(3)
if mode == "fail":
    print("boom", flush=True)
    sys.exit(1)
if mode in ("ports", "noport"):
    print("PORTS 1 2 3" if mode == "ports" else "PORT abc", flush=True)
    sys.stdin.read()
    sys.exit(0)

with open(log, "a") as out:
    out.write("one\ntwo\nthr")
print("PORT 4321", flush=True)
count = 0
for line in sys.stdin:
    count += 1
    if mode == "serve":
        print("ACK %d" % count, flush=True)
print("BYE", flush=True)
