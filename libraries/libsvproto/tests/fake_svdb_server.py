#!/usr/bin/python3
"""A classification-database server for the client tests, written from the
protocol description alone: it answers the connect request (RSA OAEP key
exchange, optional Blowfish CFB64 streams that run on across messages) and
then ping, report, feature and any other request with settings taken from
the command line. It listens on 127.0.0.1 at a free port, prints
"PORT <n>" and logs what it sees to the log file, one line per event:
  CONNECT <conn> keylen=<n> identity=<hex> product=<hex>[ text=<hex>]
  REQUEST <conn> <type> raw=<hex> plain=<hex>
  WATCH <size of the watched file>
  CLOSED <conn>
Exit status 3: pycryptodome is missing."""

import argparse
import os
import socket
import socketserver
import struct
import sys
import threading
import time

try:
    from Cryptodome.Cipher import Blowfish, PKCS1_OAEP
    from Cryptodome.PublicKey import RSA
except ImportError:
    sys.exit(3)

MAGIC = b"sorvan8 "


def be32(value):
    return struct.pack(">I", value)


def record(members):
    body = b"".join(be32(tag) + wire for tag, wire in sorted(members.items()))
    return be32(len(body)) + body


def number(value):
    return be32(4) + be32(value)


def text(value):
    return be32(len(value)) + value


def listing(elements, count):
    return be32(4 + len(elements)) + be32(count) + elements


def nested_answers(count, rules):
    """A list of count answers, each with rules empty sender rules (member
    513): every element costs 4 bytes on the wire."""
    answer = record({513: listing(be32(0) * rules, rules)})
    return listing(answer * count, count)


class Log:
    def __init__(self, path):
        self.lock = threading.Lock()
        self.path = path

    def write(self, line):
        with self.lock, open(self.path, "a") as log:
            log.write(line + "\n")


class Closed(Exception):
    pass


class Connection:
    def __init__(self, sock):
        self.sock = sock
        self.decrypter = None
        self.encrypter = None
        self.raw = b""

    def read(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise Closed()
            data += chunk
        self.raw += data
        return self.decrypter.decrypt(data) if self.decrypter else data

    def send(self, data, cut=False):
        if self.encrypter:
            data = self.encrypter.encrypt(data)
        if cut:
            data = data[: len(data) // 2]
        self.sock.sendall(data)

    def read_record(self):
        size = struct.unpack(">I", self.read(4))[0]
        body = self.read(size)
        members = {}
        at = 0
        while at < len(body):
            tag, length = struct.unpack(">II", body[at : at + 8])
            members[tag] = body[at + 8 : at + 8 + length]
            at += 8 + length
        return members, be32(size) + body


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        server = self.server
        with server.lock:
            server.connections += 1
            conn_id = server.connections
        conn = Connection(self.request)
        try:
            self.serve(server, conn, conn_id)
        except (Closed, ConnectionError, OSError):
            pass
        finally:
            try:
                self.request.close()
            finally:
                server.log.write("CLOSED %d" % conn_id)

    def serve(self, server, conn, conn_id):
        opts = server.opts
        if conn.read(8) != MAGIC or struct.unpack(">I", conn.read(4))[0] != 1:
            server.log.write("BADMAGIC %d" % conn_id)
            return
        members, _ = conn.read_record()
        key = PKCS1_OAEP.new(server.server_key).decrypt(members.get(304, b""))
        server.log.write("CONNECT %d keylen=%d identity=%s product=%s%s"
                         % (conn_id, len(key), members.get(317, b"").hex(), members.get(318, b"").hex(),
                            " text=" + members[320].hex() if 320 in members else ""))
        reply = {}
        if opts.connect_status:
            reply[257] = number(opts.connect_status)
        if opts.connect_message:
            reply[258] = text(opts.connect_message.encode())
        if opts.connect_result:
            reply[302] = number(opts.connect_result)
        if opts.encryption:
            reply[303] = number(opts.encryption)
        if opts.replace_key_length >= 0:
            key = os.urandom(opts.replace_key_length)
            reply[304] = text(PKCS1_OAEP.new(server.client_key).encrypt(key))
        conn.send(be32(1) + record(reply))
        if opts.connect_status or opts.connect_result:
            return
        if opts.encryption == 1:
            conn.decrypter = Blowfish.new(key, Blowfish.MODE_CFB, iv=b"\0" * 8, segment_size=64)
            conn.encrypter = Blowfish.new(key, Blowfish.MODE_CFB, iv=b"\0" * 8, segment_size=64)
        while True:
            conn.raw = b""
            rtype = struct.unpack(">I", conn.read(4))[0]
            members, body = conn.read_record()
            plain = be32(rtype) + body
            server.log.write("REQUEST %d %d raw=%s plain=%s" % (conn_id, rtype, conn.raw.hex(), plain.hex()))
            if opts.watch:
                server.log.write("WATCH %d" % os.path.getsize(opts.watch))
            reply = {}
            status, message, result = 0, b"", 0
            if rtype == 3:
                status, message = opts.ping_status, opts.ping_message.encode()
            elif rtype == 7:
                status, message = opts.feature_status, opts.feature_message.encode()
            elif rtype == 2:
                status, result = opts.report_status, opts.report_result
            elif rtype == 18:
                status, message = opts.update_status, opts.update_message.encode()
            if status:
                reply[257] = number(status)
            if message:
                reply[258] = text(message)
            if result:
                reply[510] = number(result)
            if rtype == 2 and opts.nested_answers:
                reply[537] = reply[549] = server.nested_answers
            if opts.delay:
                time.sleep(opts.delay)
            with server.lock:
                cut = server.cuts > 0
                if cut:
                    server.cuts -= 1
            answer = be32(rtype) + record(reply)
            if rtype in server.answers:
                with open(server.answers[rtype], "rb") as f:
                    answer = f.read()
            conn.send(answer, cut)
            if cut or opts.close_after_response:
                return


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--server-key", required=True)
    parser.add_argument("--client-key", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--encryption", type=int, default=1)
    parser.add_argument("--replace-key-length", type=int, default=-1)
    parser.add_argument("--connect-result", type=int, default=0)
    parser.add_argument("--connect-status", type=int, default=0)
    parser.add_argument("--connect-message", default="")
    parser.add_argument("--ping-status", type=int, default=0)
    parser.add_argument("--ping-message", default="")
    parser.add_argument("--feature-status", type=int, default=0)
    parser.add_argument("--feature-message", default="")
    parser.add_argument("--report-status", type=int, default=0)
    parser.add_argument("--update-status", type=int, default=0)
    parser.add_argument("--update-message", default="")
    parser.add_argument("--report-result", type=int, default=0)
    parser.add_argument("--nested-answers", type=int, default=0,
                        help="report answers carry two lists of this many nested answers")
    parser.add_argument("--rules-per-answer", type=int, default=0,
                        help="empty sender rules in each nested answer")
    parser.add_argument("--cut", type=int, default=0, help="responses to cut in half, then hang up")
    parser.add_argument("--close-after-response", action="store_true")
    parser.add_argument("--delay", type=float, default=0.0)
    parser.add_argument("--watch", default="")
    parser.add_argument("--answer", action="append", default=[],
                        help="TYPE=FILE: answer requests of that type with the file's bytes, read at each request")
    opts = parser.parse_args()

    server = Server(("127.0.0.1", 0), Handler)
    server.opts = opts
    server.lock = threading.Lock()
    server.connections = 0
    server.cuts = opts.cut
    server.log = Log(opts.log)
    server.nested_answers = nested_answers(opts.nested_answers, opts.rules_per_answer)
    server.answers = {}
    for answer in opts.answer:
        rtype, path = answer.split("=", 1)
        server.answers[int(rtype)] = path
    with open(opts.server_key, "rb") as f:
        server.server_key = RSA.import_key(f.read())
    with open(opts.client_key, "rb") as f:
        server.client_key = RSA.import_key(f.read())
    print("PORT %d" % server.server_address[1], flush=True)
    # Ends when the test closes our standard input or kills us.
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()


if __name__ == "__main__":
    main()
