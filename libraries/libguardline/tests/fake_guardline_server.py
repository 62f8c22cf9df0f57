#!/usr/bin/python3
"""A guardline admission server for the client tests, written apart from the
client with the standard library alone: frames are packed and unpacked by
hand with struct.

It listens on 127.0.0.1 (or the --listen address, "HOST" or "HOST:PORT")
at a free port (or the one given), prints
"PORT <n>" and runs until its standard input closes. Every connection is
served by a thread of its own: one request frame in, then what the script
says for that request code.

With --udp HOST:PORT it also takes discovery datagrams there (bound with
SO_REUSEADDR and SO_BROADCAST, so several fakes share 0.0.0.0:22222 and all
hear a broadcast) and answers every ping (packet type 10) with the found
datagrams of the script's "found" list, sent to the ping's source:

Datagram: be32 protocol id, be16 packet type, be64 sender id, be32 address
length L, L address bytes, be16 port.

Request frame:  be32 4, be32 code, be32 body length B, B body bytes.
Response frame: be32 code, be32 body length B, B body bytes.
Body: for each member in ascending tag order be32 tag, be32 length L and L
bytes.

The script (--script, JSON) is read again before every answer, so a test may
replace it between requests (write a new file and rename it over the old):

  {"idleClose": <seconds>,        close a connection idle that long
   "answers": {"<code>": ACTION or [ACTION, ...], "default": ACTION},
   "found": [FOUND, ...]}         answers to a ping ([{}] when missing;
                                  [] answers nothing)

A FOUND is an object, every key optional:
  announce    the announced address ("0.0.0.0" and "::" too); the listen
              address unless given
  port        the announced port; the TCP port unless given
  protocolId  the id of 3.0 unless given
  type        packet type (11)
  senderId    the server's peer id unless given
  length      cut the datagram to this many bytes
  count       send it that many times (1)
  to          send it to this address (at the ping's source port) instead

A list is taken in order, one element per request of that code (counted
over all connections), its last element repeating. An ACTION is an object:

  code        response code (0)
  protocolId  member 100 (version answers: the id of 3.0 unless given)
  peerId      member 101 (version answers: a server id unless given)
  sessionId   member 200
  address     member 300, dotted IPv4 or IPv6 text
  delay       member 400, seconds
  text        member 500
  extra       [[tag, "hex"], ...] further members with raw values
  raw         "hex": send these bytes instead of a response
  junk        "hex": bytes sent together with the answer, right after it
  gate        "name": answer only once the file <gate dir>/<name> exists
              (bounded to 30 s)
  close       true: close the connection instead of answering
  silent      true: never answer; the connection stays open
  closeAfter  true: close the connection after the answer

The log (--log) gets one JSON object a line, keys sorted, no blanks:
  {"conn":1,"event":"open"}
  {"code":60,"conn":1,"event":"request","members":{...},"tags":[600,601]}
  {"conn":1,"event":"malformed","reason":"..."}
  {"by":"client"|"server","conn":1,"event":"closed"}
  {"event":"datagram","protocolId":..,"senderId":..,"source":"ip:port","type":10}
  {"event":"answered","source":"ip:port"}   (every answer to a ping is sent)
Members are logged by name (unknown tags as "tag<n>" with hex values);
addresses as text, e-mail addresses as "local@domain" (a list as a list),
time differences as seconds.
"""

import argparse
import json
import os
import socket
import struct
import sys
import threading
import time

PROTOCOL_ID_3_0 = 0x676C0300
SERVER_LETTER = 0x73
PING = 10
FOUND = 11
DATAGRAM_HEAD = 14
TIMEDIFF_SCALE = 4294967295
GATE_SECONDS = 30.0

# Members of every request, by code: tag -> (name, kind).
REQUESTS = {
    10: {},
    20: {200: ("clientAddress", "ip"), 201: ("sessionTimeout", "timediff"),
         202: ("load", "u32"), 203: ("clientPort", "u32")},
    30: {300: ("sessionId", "u64"), 301: ("sender", "email"), 302: ("sequence", "u32")},
    40: {400: ("sessionId", "u64"), 401: ("recipient", "email"), 402: ("sequence", "u32")},
    50: {500: ("sessionId", "u64"), 501: ("mailType", "u32"), 502: ("sequence", "u32")},
    60: {600: ("sessionId", "u64"), 601: ("sequence", "u32")},
    70: {300: ("sequence", "u32"), 400: ("sessionId", "u64"), 700: ("clientAddress", "ip"),
         701: ("remainingTime", "timediff"), 702: ("sender", "email"),
         703: ("recipients", "emails"), 706: ("clientPort", "u32"), 707: ("load", "u32")},
    80: {100: ("protocolId", "u32"), 101: ("peerId", "u64")},
    100: {750: ("message", "text")},
}


class Malformed(Exception):
    pass


class Closed(Exception):
    pass


class IdleTimeout(Exception):
    pass


# Values.

def be32(value):
    return struct.pack(">I", value)


def be64(value):
    return struct.pack(">Q", value)


def decode_ip(value):
    if len(value) == 4:
        return socket.inet_ntop(socket.AF_INET, value)
    if len(value) == 16:
        return socket.inet_ntop(socket.AF_INET6, value)
    raise Malformed("address of %d bytes" % len(value))


def encode_ip(text):
    if ":" in text:
        return socket.inet_pton(socket.AF_INET6, text)
    return socket.inet_pton(socket.AF_INET, text)


def encode_timediff(seconds):
    number = int(abs(seconds) * TIMEDIFF_SCALE) & ((1 << 63) - 1)
    if seconds <= 0:
        number |= 1 << 63
    return number


def decode_timediff(number):
    seconds = (number & ((1 << 63) - 1)) / TIMEDIFF_SCALE
    return -seconds if number >> 63 else seconds


class Reader:
    """Takes values from a byte string; running out is Malformed."""

    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise Malformed("value runs past its end")
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def u32(self):
        return struct.unpack(">I", self.take(4))[0]

    def done(self):
        return self.pos >= len(self.data)


def decode_email(value):
    reader = Reader(value)
    local = reader.take(reader.u32()).decode("latin-1")
    domain = reader.take(reader.u32()).decode("latin-1")
    return local + "@" + domain if domain else local


def decode_value(kind, value):
    if kind == "u32":
        if len(value) != 4:
            raise Malformed("u32 of %d bytes" % len(value))
        return struct.unpack(">I", value)[0]
    if kind == "u64":
        if len(value) != 8:
            raise Malformed("u64 of %d bytes" % len(value))
        return struct.unpack(">Q", value)[0]
    if kind == "timediff":
        if len(value) != 8:
            raise Malformed("time difference of %d bytes" % len(value))
        return decode_timediff(struct.unpack(">Q", value)[0])
    if kind == "ip":
        return decode_ip(value)
    if kind == "text":
        return value.decode("latin-1")
    if kind == "email":
        return decode_email(value)
    if kind == "emails":
        reader = Reader(value)
        count = reader.u32()
        addresses = [decode_email(reader.take(reader.u32())) for _ in range(count)]
        if not reader.done():
            raise Malformed("bytes after the list")
        return addresses
    raise Malformed("unknown kind " + kind)


def decode_request(code, body):
    reader = Reader(body)
    table = REQUESTS.get(code, {})
    tags = []
    members = {}
    while not reader.done():
        tag = reader.u32()
        value = reader.take(reader.u32())
        tags.append(tag)
        if tag in table:
            name, kind = table[tag]
            members[name] = decode_value(kind, value)
        else:
            members["tag%d" % tag] = value.hex()
    return tags, members


def server_id(host, port):
    """A server peer id: the letter, the IPv4 address, the port."""
    try:
        address = struct.unpack(">I", socket.inet_pton(socket.AF_INET, host))[0]
    except OSError:
        address = 0
    return (SERVER_LETTER << 56) | (address << 24) | (port & 0xFFFFFF)


def encode_found(spec, host, port, sender):
    address = encode_ip(spec.get("announce", host))
    data = struct.pack(">IHQ", spec.get("protocolId", PROTOCOL_ID_3_0), spec.get("type", FOUND),
                       spec.get("senderId", sender))
    data += be32(len(address)) + address + struct.pack(">H", spec.get("port", port))
    if "length" in spec:
        data = data[:spec["length"]]
    return data


def encode_response(code, action, peer):
    protocol_id = action.get("protocolId", PROTOCOL_ID_3_0 if code == 80 else 0)
    peer_id = action.get("peerId", peer if code == 80 else 0)
    members = {}
    # Empty members are not written.
    if protocol_id:
        members[100] = be32(protocol_id)
    if peer_id:
        members[101] = be64(peer_id)
    if action.get("sessionId"):
        members[200] = be64(action["sessionId"])
    if action.get("address"):
        members[300] = encode_ip(action["address"])
    if action.get("delay"):
        members[400] = be64(encode_timediff(action["delay"]))
    if action.get("text"):
        members[500] = action["text"].encode("latin-1")
    for tag, value in action.get("extra", []):
        members[tag] = bytes.fromhex(value)
    body = b"".join(be32(tag) + be32(len(value)) + value for tag, value in sorted(members.items()))
    return be32(action.get("code", 0)) + be32(len(body)) + body


# The server.

class Server:
    def __init__(self, script, log, gates, host, port):
        self.host = host
        self.port = port
        self.peer = server_id(host, port)
        self.script_path = script
        self.log_path = log
        self.gates = gates
        self.lock = threading.Lock()
        self.counts = {}
        self.connections = 0

    def log(self, **entry):
        line = json.dumps(entry, sort_keys=True, separators=(",", ":"))
        with self.lock, open(self.log_path, "a") as log:
            log.write(line + "\n")

    def script(self):
        if not self.script_path or not os.path.exists(self.script_path):
            return {}
        with open(self.script_path) as f:
            return json.load(f)

    def action(self, script, code):
        answers = script.get("answers", {})
        chosen = answers.get(str(code), answers.get("default", {}))
        if isinstance(chosen, list):
            with self.lock:
                n = self.counts.get(code, 0)
                self.counts[code] = n + 1
            chosen = chosen[min(n, len(chosen) - 1)] if chosen else {}
        return chosen

    def wait_gate(self, name):
        path = os.path.join(self.gates, name)
        end = time.monotonic() + GATE_SECONDS
        while not os.path.exists(path) and time.monotonic() < end:
            time.sleep(0.005)

    def serve(self, sock, number):
        self.log(event="open", conn=number)
        by = "client"
        try:
            while True:
                script = self.script()
                idle = script.get("idleClose")
                sock.settimeout(idle if idle else None)
                try:
                    head = read(sock, 4, first=True)
                except IdleTimeout:
                    by = "server"
                    return
                sock.settimeout(None)
                if struct.unpack(">I", head)[0] != 4:
                    raise Malformed("request code without size header 4")
                code = struct.unpack(">I", read(sock, 4))[0]
                length = struct.unpack(">I", read(sock, 4))[0]
                if length > 1 << 20:
                    raise Malformed("body of %d bytes" % length)
                tags, members = decode_request(code, read(sock, length))
                self.log(event="request", conn=number, code=code, tags=tags, members=members)

                action = self.action(self.script(), code)
                if action.get("gate"):
                    self.wait_gate(action["gate"])
                if action.get("close"):
                    by = "server"
                    return
                if action.get("silent"):
                    while sock.recv(4096):
                        pass
                    return
                if "raw" in action:
                    answer = bytes.fromhex(action["raw"])
                else:
                    answer = encode_response(code, action, self.peer)
                answer += bytes.fromhex(action.get("junk", ""))
                sock.sendall(answer)
                if action.get("closeAfter"):
                    by = "server"
                    return
        except Closed:
            pass
        except Malformed as e:
            self.log(event="malformed", conn=number, reason=str(e))
            by = "server"
        except OSError:
            pass
        finally:
            sock.close()
            self.log(event="closed", conn=number, by=by)

    def discovery(self, sock):
        while True:
            data, source = sock.recvfrom(2048)
            if len(data) < DATAGRAM_HEAD:
                self.log(event="malformed", reason="datagram of %d bytes" % len(data))
                continue
            protocol_id, kind, sender = struct.unpack(">IHQ", data[:DATAGRAM_HEAD])
            self.log(event="datagram", type=kind, protocolId=protocol_id, senderId=sender,
                     source="%s:%d" % source[:2])
            if kind != PING:
                continue
            for spec in self.script().get("found", [{}]):
                answer = encode_found(spec, self.host, self.port, self.peer)
                target = (spec.get("to", source[0]), source[1])
                try:
                    for _ in range(spec.get("count", 1)):
                        sock.sendto(answer, target)
                except OSError as e:
                    self.log(event="unsent", reason=str(e))
            self.log(event="answered", source="%s:%d" % source[:2])

    def run(self, listener):
        while True:
            sock, _ = listener.accept()
            with self.lock:
                self.connections += 1
                number = self.connections
            threading.Thread(target=self.serve, args=(sock, number), daemon=True).start()


def read(sock, n, first=False):
    data = b""
    while len(data) < n:
        try:
            chunk = sock.recv(n - len(data))
        except socket.timeout:
            if first and not data:
                raise IdleTimeout()
            raise
        if not chunk:
            raise Closed()
        data += chunk
    return data


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", default="")
    parser.add_argument("--log", required=True)
    parser.add_argument("--gates", default="")
    parser.add_argument("--listen", default="127.0.0.1")
    parser.add_argument("--udp", default="")
    args = parser.parse_args()

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    host, _, port = args.listen.partition(":")
    listener.bind((host, int(port or 0)))
    listener.listen(64)
    gates = args.gates or os.path.dirname(os.path.abspath(args.log))
    server = Server(args.script, args.log, gates, host, listener.getsockname()[1])
    threading.Thread(target=server.run, args=(listener,), daemon=True).start()
    if args.udp:
        host, port = args.udp.rsplit(":", 1)
        udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        udp.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        udp.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
        udp.bind((host, int(port)))
        threading.Thread(target=server.discovery, args=(udp,), daemon=True).start()
    print("PORT %d" % listener.getsockname()[1], flush=True)
    sys.stdin.read()
    os._exit(0)


if __name__ == "__main__":
    main()
