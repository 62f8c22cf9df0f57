"""Clients of the harness tests: an SMTP loop and an SNMP loop running side
by side for a given time, a session held open across a signal, and a crowd
of clients that drop their connection in the middle of a command.

usage: harness_clients.py loops SMTP_PORT SNMP_PORT SECONDS
       harness_clients.py held SMTP_PORT GO_FILE
       harness_clients.py drops SMTP_PORT COUNT
Each prints one result line; every network wait is bounded.
"""
import os
import smtplib
import socket
import subprocess
import sys
import threading
import time

WAIT = 5.0
MESSAGE = "Subject: harness\r\n\r\nhello\r\n"


def send_one(port):
    with smtplib.SMTP("127.0.0.1", port, timeout=WAIT) as client:
        client.ehlo("client.example")
        client.sendmail("a@sender.example", ["b@rcpt.example"], MESSAGE)


def loops(smtp_port, snmp_port, seconds):
    end = time.monotonic() + seconds
    counts = {"smtp": 0, "smtp-failed": 0, "snmp": 0, "snmp-failed": 0}
    failures = []

    def smtp_loop():
        while time.monotonic() < end:
            try:
                send_one(smtp_port)
                counts["smtp"] += 1
            except Exception as error:  # refused, timed out, bad reply
                counts["smtp-failed"] += 1
                failures.append("smtp: %r" % (error,))

    def snmp_loop():
        while time.monotonic() < end:
            done = subprocess.run(
                ["/usr/bin/snmpget", "-v2c", "-c", "public", "-t", "2", "-r", "0",
                 "127.0.0.1:%d" % snmp_port, ".1.3.6.1.2.1.1.3.0"],
                capture_output=True, text=True, timeout=10)
            if done.returncode == 0:
                counts["snmp"] += 1
            else:
                counts["snmp-failed"] += 1
                failures.append("snmp: " + (done.stdout + done.stderr).strip())

    threads = [threading.Thread(target=smtp_loop), threading.Thread(target=snmp_loop)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    print("smtp %(smtp)d failed %(smtp-failed)d snmp %(snmp)d failed %(snmp-failed)d" % counts)
    for failure in failures[:5]:
        print(failure)


def held(smtp_port, go_file):
    with smtplib.SMTP("127.0.0.1", smtp_port, timeout=WAIT) as client:
        client.ehlo("client.example")
        client.mail("a@sender.example")
        print("ready", flush=True)
        end = time.monotonic() + 20
        while not os.path.exists(go_file) and time.monotonic() < end:
            time.sleep(0.01)
        client.rcpt("b@rcpt.example")
        code, _ = client.data(MESSAGE)
        print("held %d" % code)


def drops(smtp_port, count):
    for n in range(count):
        with socket.create_connection(("127.0.0.1", smtp_port), timeout=WAIT) as sock:
            sock.recv(512)
            sock.sendall(b"EHLO half" if n % 2 else b"MAIL FROM:<a@")
    print("dropped %d" % count)


if __name__ == "__main__":
    kind = sys.argv[1]
    if kind == "loops":
        loops(int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]))
    elif kind == "held":
        held(int(sys.argv[2]), sys.argv[3])
    else:
        drops(int(sys.argv[2]), int(sys.argv[3]))
