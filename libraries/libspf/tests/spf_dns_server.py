#!/usr/bin/python3
# The DNS server of the SPF tests. It serves zones written the way the
# RFC 4408 test suite writes them, one zone per port on 127.0.0.1 (UDP and
# TCP on the same port), prints "PORTS <p1> <p2> ..." once every port is
# bound, and runs until its standard input closes.
#
# A zone maps names to lists of entries: "TIMEOUT" (no query for the name is
# ever answered), "SERVFAIL" (every query for it is answered with that
# code and nothing else) or one-key objects {"A": "192.0.2.1"}, {"AAAA": "..."},
# {"MX": [preference, "host"]}, {"PTR": "name"}, {"TXT": "text" or
# ["string", ...]} and {"SPF": ...} as TXT. A TXT question is answered with
# the name's TXT entries, or with its SPF entries when it has none
# ({"TXT": "NONE"} is a TXT entry that gives no record). A name that is not
# in the zone gets NXDOMAIN, a name without records of the type an empty
# answer; both carry an SOA record in the authority section. Names match
# without regard to letter case; texts are sent as their bytes (Latin-1
# where it can hold them, else UTF-8).
#
# Modes:
#   spf_dns_server.py zones ZONES.json LOG
#       ZONES.json holds a list of zones; every query is logged to LOG as
#       "<zone index> <name> <type>" (the root as ".", blanks as "\040").
#   spf_dns_server.py suite SUITE.yml.gz CASES
#       serves the zonedata of every scenario of the suite and writes its
#       test cases to CASES, one line each: the scenario index and then the
#       name, host, helo, mailfrom, the accepted results (joined by ",") and
#       the explanation ("-" for none), each written as "x" and hex digits.
# Exit status 3: dnslib (or, for the suite, yaml) cannot be imported.

import gzip
import ipaddress
import json
import selectors
import socket
import sys
import threading

try:
    from dnslib import AAAA, A, DNSLabel, DNSRecord, MX, PTR, QTYPE, RCODE, RR, SOA, TXT
except ImportError:
    sys.exit(3)

UDP_LIMIT = 512
TTL = 300
SOA_RECORD = SOA("ns.test.", "admin.test.", (1, 7200, 900, 86400, 60))
LOG_LOCK = threading.Lock()


def encode(text):
    try:
        return text.encode("latin-1")
    except UnicodeEncodeError:
        return text.encode("utf-8")


def labels(name):
    name = str(name).rstrip(".")
    if not name:
        return ()
    return tuple(encode(part) for part in name.split("."))


def key(label_tuple):
    return tuple(part.lower() for part in label_tuple)


def strings(value):
    """The character-strings of a TXT value, none longer than 255 bytes."""
    parts = value if isinstance(value, list) else [value]
    out = []
    for part in parts:
        data = encode(str(part))
        out.extend([data[i:i + 255] for i in range(0, len(data), 255)] or [b""])
    return out or [b""]


class Zone:
    def __init__(self, data):
        self.names = {}
        for name, entries in (data or {}).items():
            self.names.setdefault(key(labels(name)), []).extend(entries or [])

    def answer(self, qname, qtype):
        """(rcode, records), or None when the question goes unanswered."""
        entries = self.names.get(key(qname.label))
        if entries is None:
            return RCODE.NXDOMAIN, []
        if "TIMEOUT" in entries:
            return None
        if "SERVFAIL" in entries:
            return RCODE.SERVFAIL, []
        values = [e for e in entries if isinstance(e, dict)]
        records = []
        if qtype == QTYPE.TXT:
            txt = [e["TXT"] for e in values if "TXT" in e]
            source = txt if txt else [e["SPF"] for e in values if "SPF" in e]
            records = [(QTYPE.TXT, TXT(strings(v))) for v in source if v != "NONE"]
        elif qtype == QTYPE.SPF:
            records = [(QTYPE.SPF, TXT(strings(e["SPF"]))) for e in values if "SPF" in e]
        elif qtype == QTYPE.A:
            records = [(QTYPE.A, A(str(ipaddress.ip_address(e["A"])))) for e in values if "A" in e]
        elif qtype == QTYPE.AAAA:
            records = [(QTYPE.AAAA, AAAA(ipaddress.ip_address(e["AAAA"]).compressed))
                       for e in values if "AAAA" in e]
        elif qtype == QTYPE.MX:
            records = [(QTYPE.MX, MX(DNSLabel(labels(e["MX"][1])), int(e["MX"][0])))
                       for e in values if "MX" in e]
        elif qtype == QTYPE.PTR:
            records = [(QTYPE.PTR, PTR(DNSLabel(labels(e["PTR"])))) for e in values if "PTR" in e]
        return RCODE.NOERROR, records


def log(path, index, qname, qtype):
    if path is None:
        return
    # One word per name: the root is ".", blanks are written as "\040".
    name = b".".join(qname.label).decode("latin-1").replace(" ", "\\040") or "."
    with LOG_LOCK:
        with open(path, "a") as f:
            f.write("%d %s %s\n" % (index, name, QTYPE.get(qtype)))


def reply_for(zone, index, data, proto, log_path):
    request = DNSRecord.parse(data)
    qname, qtype = request.q.qname, request.q.qtype
    log(log_path, index, qname, qtype)
    result = zone.answer(qname, qtype)
    if result is None:
        return None
    rcode, records = result
    reply = request.reply()
    reply.header.rcode = rcode
    for rtype, rdata in records:
        reply.add_answer(RR(qname, rtype, ttl=TTL, rdata=rdata))
    if not records and rcode != RCODE.SERVFAIL:
        reply.add_auth(RR(DNSLabel(()), QTYPE.SOA, ttl=TTL, rdata=SOA_RECORD))
    out = reply.pack()
    if proto == "udp" and len(out) > UDP_LIMIT:
        reply = request.reply()
        reply.header.tc = 1
        out = reply.pack()
    return out


def read_exactly(conn, size):
    data = b""
    while len(data) < size:
        chunk = conn.recv(size - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def serve_tcp_connection(conn, zone, index, log_path):
    with conn:
        conn.settimeout(10)
        try:
            while True:
                header = read_exactly(conn, 2)
                if header is None:
                    return
                data = read_exactly(conn, int.from_bytes(header, "big"))
                if data is None:
                    return
                out = reply_for(zone, index, data, "tcp", log_path)
                if out is not None:
                    conn.sendall(len(out).to_bytes(2, "big") + out)
        except OSError:
            return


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


def serve(zones, log_path):
    selector = selectors.DefaultSelector()
    ports = []
    for index, zone in enumerate(zones):
        udp, tcp, port = bind()
        selector.register(udp, selectors.EVENT_READ, ("udp", index, zone))
        selector.register(tcp, selectors.EVENT_READ, ("tcp", index, zone))
        ports.append(port)

    def loop():
        while True:
            for selected, _ in selector.select():
                proto, index, zone = selected.data
                sock = selected.fileobj
                try:
                    if proto == "udp":
                        data, peer = sock.recvfrom(65535)
                        out = reply_for(zone, index, data, "udp", log_path)
                        if out is not None:
                            sock.sendto(out, peer)
                    else:
                        conn, _ = sock.accept()
                        threading.Thread(target=serve_tcp_connection, args=(conn, zone, index, log_path),
                                         daemon=True).start()
                except Exception:  # a malformed query must not stop the server
                    pass

    threading.Thread(target=loop, daemon=True).start()
    print("PORTS " + " ".join(str(p) for p in ports), flush=True)
    # Ends with the test: stdin closes when the test's end of the pipe goes.
    sys.stdin.read()


def hexfield(text):
    return "x" + str(text).encode("utf-8").hex()


def main():
    mode = sys.argv[1]
    if mode == "zones":
        with open(sys.argv[2]) as f:
            zones = [Zone(z) for z in json.load(f)]
        serve(zones, sys.argv[3])
    elif mode == "suite":
        try:
            import yaml
        except ImportError:
            sys.exit(3)
        with gzip.open(sys.argv[2], "rt", encoding="utf-8") as f:
            docs = [d for d in yaml.safe_load_all(f) if d]
        with open(sys.argv[3], "w") as out:
            for index, doc in enumerate(docs):
                for name, case in doc.get("tests", {}).items():
                    results = case["result"] if isinstance(case["result"], list) else [case["result"]]
                    explanation = case.get("explanation")
                    out.write(" ".join([str(index), hexfield(name), hexfield(case.get("host", "")),
                                        hexfield(case.get("helo", "")), hexfield(case.get("mailfrom", "")),
                                        hexfield(",".join(str(r) for r in results)),
                                        "-" if explanation is None else hexfield(explanation)]) + "\n")
        serve([Zone(doc.get("zonedata")) for doc in docs], None)
    else:
        sys.exit(2)


main()
