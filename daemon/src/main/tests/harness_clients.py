"""Clients of the harness tests: an SMTP loop and an SNMP loop running side
by side for a given time, a session held open across a signal, a crowd
of clients that drop their connection in the middle of a command, a crowd
that also fails its TLS handshake in every way a client can, and a client
that does everything right over STARTTLS.

usage: harness_clients.py loops SMTP_PORT SNMP_PORT SECONDS
       harness_clients.py held SMTP_PORT GO_FILE
       harness_clients.py drops SMTP_PORT COUNT
       harness_clients.py tls-drops SMTP_PORT COUNT
       harness_clients.py tls-normal SMTP_PORT
Each prints one result line; every network wait is bounded.
"""
import os
import smtplib
import socket
import ssl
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


# The longest reply the clients read, in lines.
MAX_REPLY_LINES = 64


def reply_code(reader):
    """The code of the next reply (all its lines read), or "" at its end."""
    for _ in range(MAX_REPLY_LINES):
        line = reader.readline(1024)
        if not line:
            return ""
        if line[3:4] != b"-":
            return line[:3].decode("ascii", "replace")
    return "too long"


def unverified_context():
    context = ssl.create_default_context()
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    return context


def client_hello():
    """The first flight of a TLS handshake, as a client sends it."""
    incoming, outgoing = ssl.MemoryBIO(), ssl.MemoryBIO()
    tls = unverified_context().wrap_bio(incoming, outgoing)
    try:
        tls.do_handshake()
    except ssl.SSLWantReadError:
        pass
    return outgoing.read()


def tls_drop(port, kind, hello):
    """One client ending its session the way kind says: 0 mid-command
    before TLS, 1 to 4 in the handshake STARTTLS began (plain text, nothing,
    a whole or a half first flight), 5 mid-command after it. Returns the
    replies that were not the ones expected, as "command code" texts."""
    with socket.create_connection(("127.0.0.1", port), timeout=WAIT) as sock:
        reader = sock.makefile("rb")

        def refused(command, expected):
            if command:
                sock.sendall(command + b"\r\n")
            code = reply_code(reader)
            return [] if code == expected else ["%s %s" % (command.decode(), code)]

        wrong = refused(b"", "220") or refused(b"EHLO crowd.example", "250")
        if wrong:
            return wrong
        if kind == 0:
            sock.sendall(b"MAIL FROM:<a@")
            return wrong
        wrong = refused(b"STARTTLS", "220")
        if wrong:
            return wrong
        if kind == 1:
            sock.sendall(b"this is no TLS handshake\r\n")
        elif kind == 3:
            sock.sendall(hello)
        elif kind == 4:
            sock.sendall(hello[: len(hello) // 2])
        elif kind == 5:
            # Through the handshake, then gone in the middle of a command.
            with unverified_context().wrap_socket(sock, server_hostname="mx.test.example") as tls:
                tls.sendall(b"EHLO crowd.example\r\n")
                code = reply_code(tls.makefile("rb"))
                if code != "250":
                    wrong = ["EHLO over TLS " + code]
                tls.sendall(b"RCPT TO:<b@")
    return wrong


def tls_drops(smtp_port, count):
    hello = client_hello()
    wrong = []
    for n in range(count):
        wrong += tls_drop(smtp_port, n % 6, hello)
    print("dropped %d wrong %d" % (count, len(wrong)))
    for failure in wrong[:5]:
        print(failure)


def tls_normal(smtp_port):
    with smtplib.SMTP("127.0.0.1", smtp_port, timeout=WAIT) as client:
        ehlo, _ = client.ehlo("client.example")
        starttls, _ = client.starttls(context=unverified_context())
        again, _ = client.ehlo("client.example")
        mail, _ = client.mail("a@sender.example")
        print("normal %d %d %d %d" % (ehlo, starttls, again, mail))


if __name__ == "__main__":
    kind = sys.argv[1]
    if kind == "loops":
        loops(int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]))
    elif kind == "held":
        held(int(sys.argv[2]), sys.argv[3])
    elif kind == "tls-drops":
        tls_drops(int(sys.argv[2]), int(sys.argv[3]))
    elif kind == "tls-normal":
        tls_normal(int(sys.argv[2]))
    else:
        drops(int(sys.argv[2]), int(sys.argv[3]))
