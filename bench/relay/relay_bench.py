#!/usr/bin/python3
"""Relay benchmark of the gateway on the loopback interface, run by hand.

Rows, each with 20 and with 200 concurrent sessions and 10 KB mails:
  direct      smtp-source -> smtp-sink
  no-filter   smtp-source -> sorvane (loopback mail not scanned) -> smtp-sink
  scanned     smtp-source -> sorvane (every mail scanned through the fake
              classification server, which answers at once) -> smtp-sink
  postfix     smtp-source -> a throwaway Postfix in a temporary directory
              -> smtp-sink (needs root; skipped with a message otherwise)

Mails per second are smtp-source's: the mails of one run over its wall
time. smtp-source gives no time per mail, so the latency figures come from
a second run of this script's own client with the same number of sessions
over persistent connections (split over four processes), with mail of
smtp-source's shape: the time from MAIL FROM to the reply to the end of
data, per mail. The daemon's peak RSS is VmHWM from /proc after both
runs of a row (a fresh daemon per row). For Postfix, which queues, the
figures are those of acceptance; the time until its queue has drained to
the sink is printed beside them.

Every process started here is stopped at the end; all traffic stays on
127.0.0.1.

  bench/relay/relay_bench.py --sorvane BUILD/daemon/src/main/sorvane
"""

import argparse
import asyncio
import os
import re
import resource
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
FAKE_SVDB = os.path.join(ROOT, "libraries", "libsvproto", "tests", "fake_svdb_server.py")
SHIPPED_CONFIG = os.path.join(ROOT, "etc", "sorvane.conf")
MAIL_BYTES = 10 * 1024
SESSIONS = (20, 200)
START_SECONDS = 30.0
RUN_SECONDS = 600.0
SENDER = "bench@sender.test"
RECIPIENT = "rcpt@example.test"


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, seconds, process=None):
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        if process is not None and process.poll() is not None:
            return False
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1.0) as s:
                s.settimeout(2.0)
                s.recv(512)
                return True
        except OSError:
            time.sleep(0.1)
    return False


class Processes:
    """Every child started here, each in its own process group, stopped by
    its own id at the end."""

    def __init__(self):
        self.children = []

    def start(self, argv, **kwargs):
        child = subprocess.Popen(argv, start_new_session=True, **kwargs)
        self.children.append(child)
        return child

    def stop(self, child, seconds=10.0):
        if child.poll() is None:
            try:
                os.killpg(child.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                child.wait(seconds)
            except subprocess.TimeoutExpired:
                try:
                    os.killpg(child.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                child.wait(seconds)
        if child.stdin:
            child.stdin.close()
        if child in self.children:
            self.children.remove(child)

    def stop_all(self):
        for child in list(reversed(self.children)):
            self.stop(child)


def peak_rss_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return -1


def mail_text(number):
    """A mail like smtp-source's: its headers, then MAIL_BYTES of numbered
    lines of X, so that both runs of a row send mail of the same shape (the
    cost of a scan depends on the text)."""
    header = ("From: <%s>\r\nTo: <%s>\r\nMessage-Id: <bench-%d@sender.test>\r\n\r\n"
              % (SENDER, RECIPIENT, number))
    lines = []
    size = 0
    while size < MAIL_BYTES:
        line = (str(len(lines) + 1) + "X" * 78)[:78] + "\r\n"
        lines.append(line)
        size += len(line)
    return (header + "".join(lines) + ".\r\n").encode()


class LatencyClient:
    """Sessions over persistent connections, without pipelining: per mail
    MAIL, RCPT, DATA, the text, and the time until the reply to the end of
    data."""

    def __init__(self, port, sessions, mails):
        self.port = port
        self.sessions = sessions
        self.mails = mails
        self.next = 0
        self.latencies = []
        self.failures = 0

    async def reply(self, reader):
        while True:
            line = await asyncio.wait_for(reader.readline(), 120.0)
            if not line:
                raise ConnectionError("closed")
            if len(line) < 4 or line[3:4] != b"-":
                return int(line[:3])

    async def command(self, reader, writer, text, expected):
        writer.write(text)
        code = await self.reply(reader)
        if code != expected:
            raise ConnectionError("%s answered %d" % (text[:4].decode(), code))

    async def session(self):
        reader, writer = await asyncio.wait_for(asyncio.open_connection("127.0.0.1", self.port), 60.0)
        try:
            if await self.reply(reader) != 220:
                raise ConnectionError("no greeting")
            await self.command(reader, writer, b"EHLO client.sender.test\r\n", 250)
            while self.next < self.mails:
                number = self.next
                self.next += 1
                begin = time.monotonic()
                try:
                    await self.command(reader, writer, b"MAIL FROM:<%s>\r\n" % SENDER.encode(), 250)
                    await self.command(reader, writer, b"RCPT TO:<%s>\r\n" % RECIPIENT.encode(), 250)
                    await self.command(reader, writer, b"DATA\r\n", 354)
                    await self.command(reader, writer, mail_text(number), 250)
                except ConnectionError:
                    self.failures += 1
                    writer.write(b"RSET\r\n")
                    await self.reply(reader)
                    continue
                self.latencies.append(time.monotonic() - begin)
            writer.write(b"QUIT\r\n")
            await writer.drain()
        finally:
            writer.close()

    async def run_all(self):
        results = await asyncio.gather(*(self.session() for _ in range(self.sessions)), return_exceptions=True)
        self.failures += sum(1 for result in results if isinstance(result, BaseException))

    def run(self):
        start = time.monotonic()
        asyncio.run(self.run_all())
        return time.monotonic() - start


CLIENT_PROCESSES = 4


def latency_part(arguments):
    port, sessions, mails = arguments
    client = LatencyClient(port, sessions, mails)
    client.run()
    return client.latencies, client.failures


def latency_run(port, sessions, mails):
    """The client in a few processes at once, so that one Python process is
    not what limits the rate; the sessions and mails split between them."""
    import multiprocessing
    parts = min(CLIENT_PROCESSES, sessions)
    shares = [(port, sessions // parts + (1 if i < sessions % parts else 0),
               mails // parts + (1 if i < mails % parts else 0)) for i in range(parts)]
    start = time.monotonic()
    with multiprocessing.get_context("fork").Pool(parts) as pool:
        results = pool.map(latency_part, shares)
    seconds = time.monotonic() - start
    client = LatencyClient(port, sessions, mails)
    for latencies, failures in results:
        client.latencies += latencies
        client.failures += failures
    return client, seconds


def percentile(values, percent):
    if not values:
        return float("nan")
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, len(ordered) * percent // 100)]


def smtp_source(port, sessions, mails):
    """smtp-source over persistent connections; its mails per second."""
    argv = ["smtp-source", "-d", "-s", str(sessions), "-m", str(mails), "-l", str(MAIL_BYTES),
            "-f", SENDER, "-t", RECIPIENT, "-M", "client.sender.test", "127.0.0.1:%d" % port]
    start = time.monotonic()
    result = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=RUN_SECONDS)
    seconds = time.monotonic() - start
    output = result.stdout.decode(errors="replace").strip()
    if result.returncode != 0 or output:
        print("    smtp-source (exit %d): %s" % (result.returncode, output[-300:]))
    return mails / seconds


def print_row(name, sessions, rate, client, seconds, rss, extra=""):
    latencies = [1000.0 * s for s in client.latencies]
    print("%-10s sessions=%3d  mails/s=%7.0f  p50=%7.2f ms  p99=%7.2f ms  (client: %d mails, %.0f/s, %d failed)"
          "  peak-rss=%s%s"
          % (name, sessions, rate, percentile(latencies, 50), percentile(latencies, 99), len(latencies),
             len(latencies) / seconds if seconds else 0.0, client.failures,
             "%d KiB" % rss if rss >= 0 else "-", extra), flush=True)


def measure(name, port, sessions, options, rss_pid=None, after=None):
    rate = smtp_source(port, sessions, options.mails)
    client, seconds = latency_run(port, sessions, options.latency_mails)
    extra = after() if after else ""
    print_row(name, sessions, rate, client, seconds, peak_rss_kib(rss_pid) if rss_pid else -1, extra)


class Sink:
    def __init__(self, processes, work):
        self.port = free_port()
        argv = ["smtp-sink", "-u", "postfix", "127.0.0.1:%d" % self.port, "1024"] if os.geteuid() == 0 else \
            ["smtp-sink", "127.0.0.1:%d" % self.port, "1024"]
        with open(os.path.join(work, "sink.log"), "w") as log:
            self.process = processes.start(argv, stdout=subprocess.DEVNULL, stderr=log)
        if not wait_for_port(self.port, START_SECONDS, self.process):
            raise RuntimeError("smtp-sink did not start")


def make_keys(work):
    commands = [
        "openssl genrsa -out server.pem 2048",
        "openssl rsa -in server.pem -RSAPublicKey_out -outform DER -out server-public.der",
        "openssl genrsa -out client.pem 2048",
        "openssl rsa -in client.pem -traditional -outform DER -out client.der",
        "openssl rsa -in client.pem -pubout -out client-public.pem",
    ]
    for command in commands:
        subprocess.run(command.split(), cwd=work, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=60)


def fake_server(processes, work, log):
    child = processes.start(["/usr/bin/python3", FAKE_SVDB,
                             "--server-key", os.path.join(work, "server.pem"),
                             "--client-key", os.path.join(work, "client-public.pem"), "--log", log],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    # Its first line names the port; a fake that hangs before printing it
    # must not hold up the whole run. select() sees the pipe itself, which
    # is right while nothing has been read into the file object's buffer.
    ready, _, _ = select.select([child.stdout], [], [], START_SECONDS)
    if not ready:
        raise RuntimeError("the fake classification server did not name its port within %.0f s" % START_SECONDS)
    line = child.stdout.readline().decode().strip()
    if not line.startswith("PORT "):
        raise RuntimeError("the fake classification server did not start (exit %s)" % child.poll())
    return child, int(line.split()[1])


def sorvane_config(sink_port, smtp_port, svdb_port, scanned, work):
    with open(SHIPPED_CONFIG) as f:
        text = f.read()
    text = text.replace("127.0.0.1:2525", "127.0.0.1:%d" % smtp_port)
    text = text.replace("127.0.0.1:2526", "127.0.0.1:%d" % sink_port)
    text = text.replace("127.0.0.1:55555", "127.0.0.1:%d" % svdb_port)
    text = text.replace("127.0.0.1:1161", "127.0.0.1:%d" % free_port())
    if scanned:
        # Loopback mail scanned: no nofilter block, the keys of the fake.
        text = re.sub(r"\s*# Mail from these networks.*?</nofilter>\n", "\n", text, flags=re.S)
        if "<nofilter>" in text:
            raise RuntimeError("could not take the nofilter block out of the shipped configuration")
        text = text.replace("  temprejectonerror yes\n",
                            "  temprejectonerror yes\n  clientkeyfile \"%s\"\n  serverkeyfile \"%s\"\n"
                            % (os.path.join(work, "client.der"), os.path.join(work, "server-public.der")))
    return text


def raise_descriptor_limit(needed):
    """For this process and the children it starts, nothing else."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if hard != resource.RLIM_INFINITY and hard < needed:
        try:
            resource.setrlimit(resource.RLIMIT_NOFILE, (needed, needed))
            return
        except (ValueError, OSError):
            sys.exit("the descriptor limit cannot be raised to %d (hard limit %d)" % (needed, hard))
    if soft < needed:
        resource.setrlimit(resource.RLIMIT_NOFILE, (needed, hard))


def start_sorvane(processes, executable, directory, smtp_port, config_text):
    """The daemon in the foreground on the configuration text, with its
    working directory, pid file and log (WARNING and above) in the
    directory; RuntimeError with the end of its log when it does not greet
    in time."""
    os.mkdir(os.path.join(directory, "var"))
    config = os.path.join(directory, "sorvane.conf")
    with open(config, "w") as f:
        f.write(config_text)
    log_path = os.path.join(directory, "sorvane.log")
    with open(log_path, "w") as log:
        daemon = processes.start([executable, "--config", config, "-w", os.path.join(directory, "var"),
                                  "--pidfile", os.path.join(directory, "var", "sorvane.pid"),
                                  "--no-daemonize", "--log-stderr", "WARNING"],
                                 stdout=log, stderr=log)
    if not wait_for_port(smtp_port, START_SECONDS, daemon):
        processes.stop(daemon, 30.0)
        with open(log_path) as log:
            raise RuntimeError("the daemon did not start:\n" + log.read()[-2000:])
    return daemon


def sorvane_rows(processes, options, work, sink, svdb_port, rows):
    for name, scanned in (("no-filter", False), ("scanned", True)):
        if name not in rows:
            continue
        for sessions in SESSIONS:
            smtp_port = free_port()
            try:
                daemon = start_sorvane(processes, options.sorvane, tempfile.mkdtemp(prefix="sorvane-", dir=work),
                                       smtp_port, sorvane_config(sink.port, smtp_port, svdb_port, scanned, work))
            except RuntimeError as error:
                print("%-10s sessions=%3d  %s" % (name, sessions, error))
                continue
            try:
                measure(name, smtp_port, sessions, options, rss_pid=daemon.pid)
            finally:
                processes.stop(daemon, 30.0)


POSTFIX_MASTER = """\
{port} inet n - n - - smtpd
pickup unix n - n 60 1 pickup
cleanup unix n - n - 0 cleanup
qmgr unix n - n 300 1 qmgr
rewrite unix - - n - - trivial-rewrite
bounce unix - - n - 0 bounce
defer unix - - n - 0 bounce
trace unix - - n - 0 bounce
verify unix - - n - 1 verify
flush unix n - n 1000? 0 flush
proxymap unix - - n - - proxymap
proxywrite unix - - n - 1 proxymap
smtp unix - - n - - smtp
relay unix - - n - - smtp
showq unix n - n - - showq
error unix - - n - - error
retry unix - - n - - error
discard unix - - n - - discard
anvil unix - - n - 1 anvil
scache unix - - n - 1 scache
postlog unix-dgram n - n - 1 postlogd
"""


class Postfix:
    """A throwaway instance with its own configuration, queue and data
    directories under the temporary directory, relaying everything from
    127.0.0.0/8 to the sink without DNS."""

    def __init__(self, work, sink_port):
        self.base = os.path.join(work, "postfix")
        self.config = os.path.join(self.base, "etc")
        self.queue = os.path.join(self.base, "queue")
        self.data = os.path.join(self.base, "data")
        for d in (self.config, self.queue, self.data):
            os.makedirs(d)
        os.chmod(self.base, 0o755)
        shutil.chown(self.data, "postfix", "postfix")
        self.port = free_port()
        settings = {
            "compatibility_level": "3.6",
            "config_directory": self.config,
            "queue_directory": self.queue,
            "data_directory": self.data,
            "mail_owner": "postfix",
            "setgid_group": "postdrop",
            "myhostname": "postfix.bench.test",
            "mydomain": "bench.test",
            "myorigin": "$myhostname",
            "inet_interfaces": "127.0.0.1",
            "inet_protocols": "ipv4",
            "mydestination": "",
            "mynetworks": "127.0.0.0/8",
            "relayhost": "[127.0.0.1]:%d" % sink_port,
            "smtp_dns_support_level": "disabled",
            "smtpd_relay_restrictions": "permit_mynetworks, reject",
            "alias_maps": "",
            "alias_database": "",
            "local_recipient_maps": "",
            "smtpd_banner": "$myhostname ESMTP",
            "maillog_file": os.path.join(self.base, "postfix.log"),
            "maillog_file_prefixes": self.base,
            "default_process_limit": "300",
            "biff": "no",
            "smtputf8_enable": "no",
        }
        with open(os.path.join(self.config, "main.cf"), "w") as f:
            for key, value in settings.items():
                f.write("%s = %s\n" % (key, value))
        with open(os.path.join(self.config, "master.cf"), "w") as f:
            f.write(POSTFIX_MASTER.format(port=self.port))
        self.started = False

    def run(self, *arguments):
        return subprocess.run(["postfix", "-c", self.config] + list(arguments), stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=60)

    def start(self):
        result = self.run("start")
        self.started = True
        if result.returncode != 0 or not wait_for_port(self.port, START_SECONDS):
            raise RuntimeError("postfix did not start: %s" % result.stdout.decode(errors="replace")[-500:])

    def queued(self):
        count = 0
        for sub in ("maildrop", "incoming", "active", "deferred", "hold"):
            for _, _, files in os.walk(os.path.join(self.queue, sub)):
                count += len(files)
        return count

    def drain_after(self, start):
        def report():
            until = time.monotonic() + RUN_SECONDS
            while self.queued() and time.monotonic() < until:
                time.sleep(0.05)
            left = self.queued()
            return "  drained %.1f s after the start%s" % (time.monotonic() - start,
                                                           ", %d still queued" % left if left else "")
        return report

    def master_pid(self):
        try:
            with open(os.path.join(self.queue, "pid", "master.pid")) as f:
                return int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            return 0

    def stop(self):
        if not self.started:
            return
        pid = self.master_pid()
        self.run("stop")
        until = time.monotonic() + 30.0
        while pid and time.monotonic() < until:
            try:
                os.kill(pid, 0)
            except ProcessLookupError:
                break
            time.sleep(0.1)
        else:
            if pid:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
        self.started = False


def postfix_rows(options, work, sink):
    if os.geteuid() != 0:
        print("postfix    skipped: a throwaway Postfix instance needs root")
        return
    if shutil.which("postfix") is None:
        print("postfix    skipped: postfix is not installed")
        return
    postfix = Postfix(work, sink.port)
    try:
        postfix.start()
        for sessions in SESSIONS:
            start = time.monotonic()
            measure("postfix", postfix.port, sessions, options, after=postfix.drain_after(start))
    except RuntimeError as error:
        print("postfix    skipped: %s" % error)
    finally:
        postfix.stop()


def machine():
    model = "?"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as f:
        total = int(f.readline().split()[1])
    return "nproc=%d cpu=%s ram=%.1f GiB" % (os.cpu_count(), model, total / 1024.0 / 1024.0)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sorvane", required=True, help="the sorvane executable")
    parser.add_argument("--mails", type=int, default=10000, help="mails per smtp-source run")
    parser.add_argument("--latency-mails", type=int, default=4000, help="mails per latency run")
    parser.add_argument("--rows", default="direct,no-filter,scanned,postfix")
    parser.add_argument("--svdb-log", default="",
                        help="keep the fake classification server's log here (large: every request in hex)")
    options = parser.parse_args()
    rows = set(options.rows.split(","))
    for tool in ("smtp-source", "smtp-sink", "openssl"):
        if shutil.which(tool) is None:
            sys.exit("%s is missing" % tool)
    # The sink sees the sessions of two rows at once at most.
    raise_descriptor_limit(4 * max(SESSIONS) + 1024)
    print(machine())
    print("10 KB mails; mails/s from smtp-source (-d: persistent sessions); p50/p99 per mail from a second run "
          "of this script's client with mail of the same shape (MAIL FROM to the reply to the end of data)")
    processes = Processes()
    work = tempfile.mkdtemp(prefix="relay-bench-")
    os.chmod(work, 0o755)
    try:
        sink = Sink(processes, work)
        if "direct" in rows:
            for sessions in SESSIONS:
                measure("direct", sink.port, sessions, options)
        if rows & {"no-filter", "scanned"}:
            make_keys(work)
            fake, svdb_port = fake_server(processes, work, options.svdb_log or os.devnull)
            sorvane_rows(processes, options, work, sink, svdb_port, rows)
            processes.stop(fake)
            if options.svdb_log:
                with open(options.svdb_log) as log:
                    reports = sum(1 for line in log if line.startswith("REQUEST ") and " 2 raw=" in line)
                print("the fake classification server answered %d report requests" % reports)
        if "postfix" in rows:
            postfix_rows(options, work, sink)
    finally:
        processes.stop_all()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
