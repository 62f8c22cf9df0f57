#!/usr/bin/python3
"""Idle-connection benchmark of the gateway on the loopback interface, run
by hand: 10,000 concurrent connections that each got the greeting and then
say nothing. Prints the daemon's resident size (VmRSS, and the peak VmHWM)
and its thread count from /proc before and with the connections open.

The descriptor limit is raised in this process only (setrlimit); the
daemon started here inherits it. The daemon runs on the shipped
configuration with its ports replaced, in its own temporary directory, and
is stopped at the end; all traffic stays on 127.0.0.1.

  bench/idle/idle_bench.py --sorvane BUILD/daemon/src/main/sorvane
"""

import argparse
import errno
import os
import selectors
import shutil
import socket
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "relay"))
import relay_bench as gateway  # noqa: E402  (the daemon's start and configuration, shared)

GREETING_SECONDS = 120.0
# Connections opened before their greetings are awaited, so that the
# daemon's listen backlog is not what is measured.
WAVE = 500
GREETING_BYTES = 512


def status(pid):
    fields = {}
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            key, _, value = line.partition(":")
            fields[key] = value.strip()
    return fields


def describe(pid):
    fields = status(pid)
    return "rss=%s peak-rss=%s threads=%s" % (fields.get("VmRSS", "?"), fields.get("VmHWM", "?"),
                                              fields.get("Threads", "?"))


def open_descriptors(pid):
    try:
        return len(os.listdir("/proc/%d/fd" % pid))
    except OSError:
        return -1


def greet_all(port, count):
    """count connections, each with its 220 greeting read; the sockets and
    the number that failed."""
    greeted = []
    failed = 0
    selector = selectors.DefaultSelector()
    try:
        while len(greeted) + failed < count:
            pending = {}
            for _ in range(min(WAVE, count - len(greeted) - failed)):
                s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
                s.setblocking(False)
                code = s.connect_ex(("127.0.0.1", port))
                if code not in (0, errno.EINPROGRESS):
                    s.close()
                    failed += 1
                    continue
                pending[s] = b""
                selector.register(s, selectors.EVENT_READ)
            until = time.monotonic() + GREETING_SECONDS
            while pending and time.monotonic() < until:
                for key, _ in selector.select(1.0):
                    s = key.fileobj
                    try:
                        data = s.recv(GREETING_BYTES)
                    except OSError:
                        data = b""
                    pending[s] += data
                    if data and b"\n" not in pending[s]:
                        continue
                    selector.unregister(s)
                    if pending.pop(s).startswith(b"220"):
                        greeted.append(s)
                    else:
                        s.close()
                        failed += 1
            for s in pending:
                selector.unregister(s)
                s.close()
                failed += 1
    finally:
        selector.close()
    return greeted, failed


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sorvane", required=True, help="the sorvane executable")
    parser.add_argument("--connections", type=int, default=10000)
    options = parser.parse_args()
    # Ours and the daemon's: the connections on each side, and room to spare.
    gateway.raise_descriptor_limit(options.connections + 1024)
    print(gateway.machine())

    work = tempfile.mkdtemp(prefix="idle-bench-")
    processes = gateway.Processes()
    sockets = []
    try:
        smtp_port = gateway.free_port()
        # Nothing is relayed or scanned here: the relay and the
        # classification server are ports nobody listens on.
        config = gateway.sorvane_config(gateway.free_port(), smtp_port, gateway.free_port(), False, work)
        try:
            daemon = gateway.start_sorvane(processes, options.sorvane, work, smtp_port, config)
        except RuntimeError as error:
            sys.exit(str(error))
        time.sleep(1.0)
        print("idle daemon:        %s fds=%d" % (describe(daemon.pid), open_descriptors(daemon.pid)))
        start = time.monotonic()
        sockets, failed = greet_all(smtp_port, options.connections)
        seconds = time.monotonic() - start
        print("greeted %d connections in %.1f s (%d failed)" % (len(sockets), seconds, failed))
        time.sleep(2.0)
        print("with them open:     %s fds=%d" % (describe(daemon.pid), open_descriptors(daemon.pid)))
    finally:
        for s in sockets:
            s.close()
        processes.stop_all()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
