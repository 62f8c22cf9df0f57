#!/usr/bin/python3
"""A client of the engine's local connection proxy, speaking the database
protocol by hand: it opens a session with the given token and then plays
one scenario, printing what it saw on one line:
  ANSWER <type> <status>   a response arrived
  CLOSED                   the proxy ended the connection without an answer
  OPEN                     the connection still stood when the client left
Arguments: port, token (hex text), scenario."""

import socket
import struct
import sys
import time

MAGIC = b"sorvan8 "
TIMEOUT = 20.0


def be32(value):
    return struct.pack(">I", value)


def record(members):
    body = b"".join(be32(tag) + be32(len(wire)) + wire for tag, wire in sorted(members.items()))
    return be32(len(body)) + body


def read_exactly(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def answer(sock):
    """'ANSWER <type> <status>' or 'CLOSED'."""
    head = read_exactly(sock, 8)
    if head is None:
        return "CLOSED"
    rtype, size = struct.unpack(">II", head)
    body = read_exactly(sock, size)
    if body is None:
        return "CLOSED"
    status, at = 0, 0
    while at + 8 <= len(body):
        tag, length = struct.unpack(">II", body[at:at + 8])
        if tag == 257 and length == 4:
            status = struct.unpack(">I", body[at + 8:at + 12])[0]
        at += 8 + length
    return "ANSWER %d %d" % (rtype, status)


def connect_request(token):
    return MAGIC + be32(1) + record({320: token.encode(), 304: b"not a key"})


def main():
    port, token, scenario = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    sock = socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)
    if scenario == "stranger":
        sock.sendall(connect_request("0" * len(token)))
        print(answer(sock))
        return
    sock.sendall(connect_request(token))
    opened = answer(sock)
    if opened != "ANSWER 1 0":
        print("CONNECT " + opened)
        return
    ping = be32(3) + record({})
    if scenario == "ping":
        sock.sendall(ping)
    elif scenario == "silence":
        time.sleep(2.5)
        sock.sendall(ping)
    elif scenario == "link":
        sock.sendall(be32(20) + record({}))
    elif scenario == "connect":
        sock.sendall(connect_request(token))
    elif scenario == "stall":
        sock.sendall(be32(3))
    elif scenario == "midclose":
        sock.sendall(be32(2) + be32(100) + b"\0" * 10)
        sock.close()
        print("OPEN")
        return
    print(answer(sock))


if __name__ == "__main__":
    main()
