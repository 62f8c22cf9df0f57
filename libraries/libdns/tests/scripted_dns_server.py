#!/usr/bin/python3
# A scripted DNS server for the resolver's tests. It listens on 127.0.0.1,
# UDP and TCP on one free port, prints "PORT <n>" once both are bound, and
# answers each query by the first rule of its script (a JSON file) whose
# name and type match; a query that matches no rule gets REFUSED. Every
# query is logged to a file as "<name> <type> <udp|tcp>" before the answer
# goes out, so a test that has its answer can count the queries.
#
# A rule: {"name": "a.test" or "*", "type": "A" or "*", and any of
#   "answer", "authority", "additional": lists of zone-format records,
#   "rcode": "NXDOMAIN", "SERVFAIL", "REFUSED", ...,
#   "qname": the question name to put into the reply (letter case),
#   "raw": hex of the whole reply (the query's id is put in front),
#   "delay": seconds to wait before answering,
#   "silent": true to answer nothing,
#   "truncate": true to answer UDP queries with TC set and no records}
# Exit status 3: dnslib cannot be imported.

import json
import socket
import sys
import threading
import time

try:
    from dnslib import DNSLabel, DNSRecord, QTYPE, RCODE, RR
except ImportError:
    sys.exit(3)

script_path, log_path = sys.argv[1], sys.argv[2]
with open(script_path) as f:
    RULES = json.load(f)
LOG_LOCK = threading.Lock()


def log(name, qtype, proto):
    with LOG_LOCK:
        with open(log_path, "a") as f:
            f.write("%s %s %s\n" % (name, qtype, proto))


def find_rule(name, qtype):
    for rule in RULES:
        rule_name = rule.get("name", "*")
        rule_type = rule.get("type", "*")
        if rule_name != "*" and rule_name.lower() != name.lower():
            continue
        if rule_type != "*" and rule_type != qtype:
            continue
        return rule
    return None


def answer(data, proto):
    """The reply bytes for one query, or None for no reply."""
    request = DNSRecord.parse(data)
    name = str(request.q.qname).rstrip(".")
    qtype = QTYPE.get(request.q.qtype)
    log(name, qtype, proto)
    rule = find_rule(name, qtype)
    if rule is None:
        reply = request.reply()
        reply.header.rcode = RCODE.REFUSED
        return reply.pack()
    if rule.get("delay"):
        time.sleep(rule["delay"])
    if rule.get("silent"):
        return None
    if "raw" in rule:
        return data[:2] + bytes.fromhex(rule["raw"].replace(" ", ""))[2:]
    reply = request.reply()
    if "qname" in rule:
        reply.q.qname = DNSLabel(rule["qname"])
    if rule.get("truncate") and proto == "udp":
        reply.header.tc = 1
        return reply.pack()
    for text in rule.get("answer", []):
        for rr in RR.fromZone(text):
            reply.add_answer(rr)
    for text in rule.get("authority", []):
        for rr in RR.fromZone(text):
            reply.add_auth(rr)
    for text in rule.get("additional", []):
        for rr in RR.fromZone(text):
            reply.add_ar(rr)
    if "rcode" in rule:
        reply.header.rcode = getattr(RCODE, rule["rcode"])
    return reply.pack()


def serve_udp(sock):
    while True:
        data, peer = sock.recvfrom(65535)

        def reply(data=data, peer=peer):
            out = answer(data, "udp")
            if out is not None:
                sock.sendto(out, peer)

        threading.Thread(target=reply, daemon=True).start()


def read_exactly(conn, size):
    data = b""
    while len(data) < size:
        chunk = conn.recv(size - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def serve_tcp_connection(conn):
    with conn:
        while True:
            header = read_exactly(conn, 2)
            if header is None:
                return
            data = read_exactly(conn, int.from_bytes(header, "big"))
            if data is None:
                return
            out = answer(data, "tcp")
            if out is not None:
                conn.sendall(len(out).to_bytes(2, "big") + out)


def serve_tcp(sock):
    while True:
        conn, _ = sock.accept()
        threading.Thread(target=serve_tcp_connection, args=(conn,), daemon=True).start()


def bind():
    for _ in range(100):
        udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        udp.bind(("127.0.0.1", 0))
        port = udp.getsockname()[1]
        tcp = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        try:
            tcp.bind(("127.0.0.1", port))
        except OSError:
            udp.close()
            tcp.close()
            continue
        tcp.listen(16)
        return udp, tcp, port
    sys.exit(2)


udp, tcp, port = bind()
threading.Thread(target=serve_udp, args=(udp,), daemon=True).start()
threading.Thread(target=serve_tcp, args=(tcp,), daemon=True).start()
print("PORT %d" % port, flush=True)
# Ends with the test: stdin closes when the test's end of the pipe goes.
sys.stdin.read()
