#!/usr/bin/python3
"""A velocitor policy server for the client tests, written from the protocol
description alone, with an encoder and decoder of its own for the tagged
serialisation. It listens on 127.0.0.1 at a free port, prints "PORT <n>",
answers the setup exchange and the nine query kinds from a scenario table,
and logs what it sees, one line per event:
  CONNECT <conn>
  SETUP <conn> seq=<n> version=<major>.<minor> name=<json> parameters=<json>
  REQUEST <conn> kind=<packet id> seq=<n> record=<json>
  ANSWER <conn> kind=<packet id> seq=<n> action=<json>
  CLOSED <conn>
Requests of each kind are counted by their REQUEST lines.

The scenario is a JSON object {"setup": [actions], "kinds": {"<packet id>":
[actions]}}; each list is used in order and its last action repeats. An
action is an object; without any key the server answers with the default
record (the setup with its own version). Keys:
  "answer": {"<member>": value}  the response record's members (the types
      follow the kind: booleans, integers, texts, lists of texts or
      integers, lists of [type, parameter] mail actions); a value
      {"raw": "<hex>"} is put in as it is (for members of other kinds);
      members at their default are left out. For the setup: {"version":
      [major, minor] or null, "name": text, "parameters": {text: text}}.
  "record": "<hex>"          the record's bytes as they are
  "size": n                  the record padded with unknown members to n bytes
  "delay": seconds           wait before answering
  "error": text              an error frame in place of the response
  "fatal": text              a fatal frame in place of the response
  "record_error": text       a good header, then an error frame as the record
  "error_sequence": n        the sequence number of that error frame
  "sequence_offset": n       added to the response's sequence number
  "packet_id": n             the response header's packet id
  "raw": "<hex>"             these bytes as the whole answer
  "cut": n                   only the first n bytes of the answer, then close
  "close": true              close the connection without answering
  "silent": true             never answer; keep reading
The server's own version is given with --version (default 1.0). Commands
on standard input, one JSON object per line, each acknowledged with
"ACK <n>" (n counts the commands): {"scenario": {...}} replaces the table,
{"close": true} closes every open connection. The server ends when its
standard input ends."""

import argparse
import asyncio
import json
import sys

# Ids of the tagged serialisation.
ID_STRING = 0xC1
ID_UNSIGNED = 0xC2
ID_SIGNED = 0xC3
ID_IP = 0xC4
ID_SOCKET = 0xC5
ID_NETMASK = 0xC6
ID_EMAIL = 0xC8
ID_DOMAIN = 0xC9
ID_LIST = 0xCA
ID_MAP = 0xCB
ID_STRUCT = 0xCC
ID_FALSE = 0xFE
ID_TRUE = 0xFF
FRAME_REQUEST = 0xFC
FRAME_RESPONSE = 0xFD
FRAME_ERROR = 0xFB
FRAME_FATAL = 0xFA

# Response members per kind: "bool", "int", "text", "texts", "ints", "actions".
RESPONSES = {
    1: {0: "bool"},
    2: {0: "bool"},
    3: {0: "int"},
    4: {0: "int"},
    5: {0: "int", 1: "text", 2: "text"},
    6: {0: "texts"},
    7: {0: "ints"},
    8: {0: "actions"},
    102: {0: "bool", 1: "text"},
}


# --- Encoding -------------------------------------------------------------

def unsigned_body(value, negative=False):
    out = bytearray()
    first = ((value & 0x3F) << 1) | (0x80 if negative else 0)
    value >>= 6
    if value:
        first |= 1
    out.append(first)
    while value:
        byte = (value & 0x7F) << 1
        value >>= 7
        if value:
            byte |= 1
        out.append(byte)
    return bytes(out)


def signed_body(value):
    return unsigned_body(-value, True) if value < 0 else unsigned_body(value)


def text_body(text):
    data = text.encode("latin-1") if isinstance(text, str) else text
    return unsigned_body(len(data)) + data


def boolean(value):
    return bytes([ID_TRUE if value else ID_FALSE])


def unsigned(value):
    return bytes([0x80 | value]) if value < 64 else bytes([ID_UNSIGNED]) + unsigned_body(value)


def signed(value):
    return bytes([ID_SIGNED]) + signed_body(value)


def text(value):
    return bytes([ID_STRING]) + text_body(value)


def sized(kind, body):
    return bytes([kind]) + unsigned_body(len(body)) + body


def struct(members, with_id=True):
    body = b"".join(bytes([number]) + value for number, value in members)
    return sized(ID_STRUCT, body) if with_id else unsigned_body(len(body)) + body


def listing(element_id, bodies):
    body = b"".join(bodies)
    if not body:
        return bytes([ID_LIST, 0])
    return bytes([ID_LIST]) + unsigned_body(len(body)) + bytes([element_id]) + body


def string_map(entries):
    body = b"".join(text_body(k) + text_body(v) for k, v in sorted(entries.items()))
    if not body:
        return bytes([ID_MAP, 0])
    return bytes([ID_MAP]) + unsigned_body(len(body)) + bytes([ID_STRING, ID_STRING]) + body


def error_record(sequence, message):
    members = bytes([0x01, ID_STRING]) + text_body(message)
    return unsigned_body(sequence) + unsigned_body(len(members)) + members


def member_value(kind, value):
    """The value of one response member, or None when it is at its default."""
    if isinstance(value, dict) and "raw" in value:
        return bytes.fromhex(value["raw"])
    if kind == "bool":
        return boolean(True) if value else None
    if kind == "int":
        return signed(value) if value else None
    if kind == "text":
        return text(value) if value else None
    if kind == "texts":
        return listing(ID_STRING, [text_body(v) for v in value]) if value else None
    if kind == "ints":
        return listing(ID_SIGNED, [signed_body(v) for v in value]) if value else None
    if kind == "actions":
        elements = []
        for action_type, parameter in value:
            members = []
            if action_type:
                members.append((0, signed(action_type)))
            if parameter:
                members.append((1, text(parameter)))
            elements.append(struct(members, with_id=False))
        return listing(ID_STRUCT, elements) if value else None
    raise ValueError("unknown member kind " + kind)


def response_members(packet_id, answer):
    types = RESPONSES[packet_id]
    members = []
    for number, value in sorted(((int(k), v) for k, v in answer.items())):
        encoded = member_value(types.get(number, "raw"), value)
        if encoded is not None:
            members.append((number, encoded))
    return members


def setup_members(answer, version):
    members = []
    chosen = answer.get("version", list(version))
    if chosen is not None:
        version_members = []
        if chosen[0]:
            version_members.append((1, unsigned(chosen[0])))
        if chosen[1]:
            version_members.append((2, unsigned(chosen[1])))
        members.append((1, struct(version_members)))
    if answer.get("name"):
        members.append((2, text(answer["name"])))
    if answer.get("parameters"):
        members.append((3, string_map(answer["parameters"])))
    return members


def padded(members, size):
    """A record of exactly size bytes: the members and unknown members 9
    (a text) and 10 and 11 (booleans)."""
    for fillers in range(0, 3):
        extra = [(10 + i, boolean(False)) for i in range(fillers)]
        for length in range(0, size + 1):
            record = struct(members + extra + [(9, text(b"x" * length))])
            if len(record) == size:
                return record
            if len(record) > size:
                break
    raise ValueError("cannot pad a record to %d bytes" % size)


# --- Decoding -------------------------------------------------------------

class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def byte(self):
        value = self.data[self.pos]
        self.pos += 1
        return value

    def integer(self):
        first = self.byte()
        negative = bool(first & 0x80)
        value = (first >> 1) & 0x3F
        shift = 6
        more = first & 1
        while more:
            byte = self.byte()
            value |= ((byte >> 1) & 0x7F) << shift
            shift += 7
            more = byte & 1
        return -value if negative else value

    def take(self, n):
        value = self.data[self.pos:self.pos + n]
        if len(value) != n:
            raise IndexError("short")
        self.pos += n
        return value

    def ip(self):
        first = self.byte()
        v6 = bool(first & 0x80)
        if first & 0x40:
            return "::ffff-all" if v6 else "255.255.255.255"
        if first & 0x20:
            return "::1" if v6 else "127.0.0.1"
        if first & 0x10:
            return "::" if v6 else "0.0.0.0"
        if v6:
            raw = self.take(16)
            return ":".join("%x" % int.from_bytes(raw[i:i + 2], "big") for i in range(0, 16, 2))
        return ".".join(str(b) for b in self.take(4))

    def body(self, kind):
        """A value without its id, of the kind named by an id byte."""
        if kind in (ID_STRING, ID_EMAIL, ID_DOMAIN):
            return self.take(self.integer()).decode("latin-1")
        if kind in (ID_UNSIGNED, ID_SIGNED):
            return self.integer()
        if kind == ID_IP:
            return self.ip()
        if kind == ID_STRUCT:
            return self.members(self.integer())
        if kind == ID_LIST:
            size = self.integer()
            if size == 0:
                return []
            element = self.byte()
            end = self.pos + size
            items = []
            while self.pos < end:
                items.append(self.body(element))
            return items
        if kind == ID_MAP:
            size = self.integer()
            if size == 0:
                return {}
            key, value = self.byte(), self.byte()
            end = self.pos + size
            entries = {}
            while self.pos < end:
                k = self.body(key)
                entries.setdefault(k, self.body(value))
            return entries
        if kind in (ID_FALSE, ID_TRUE):
            return kind == ID_TRUE
        raise ValueError("unexpected kind 0x%02x" % kind)

    def value(self):
        kind = self.byte()
        if 0x80 <= kind < 0xC0:
            return kind & 0x3F
        if kind in (ID_FALSE, ID_TRUE):
            return kind == ID_TRUE
        return self.body(kind)

    def members(self, size):
        end = self.pos + size
        record = {}
        while self.pos < end:
            number = self.byte()
            record[str(number)] = self.value()
        return record


# --- Serving --------------------------------------------------------------

class Server:
    def __init__(self, log_path, version, scenario):
        self.log_path = log_path
        self.version = version
        self.scenario = scenario
        self.used = {}
        self.next_conn = 1
        self.writers = {}

    def log(self, line):
        with open(self.log_path, "a") as log:
            log.write(line + "\n")

    def action(self, key, actions):
        if not actions:
            return {}
        index = self.used.get(key, 0)
        self.used[key] = index + 1
        return actions[min(index, len(actions) - 1)]

    def setup_action(self):
        return self.action("setup", self.scenario.get("setup", []))

    def kind_action(self, packet_id):
        return self.action(str(packet_id), self.scenario.get("kinds", {}).get(str(packet_id), []))

    def answer(self, packet_id, sequence, action, is_setup):
        if "raw" in action:
            return bytes.fromhex(action["raw"])
        reply = sequence + 1
        if "error" in action:
            return bytes([FRAME_ERROR]) + error_record(action.get("error_sequence", reply), action["error"])
        if "fatal" in action:
            return bytes([FRAME_FATAL]) + error_record(action.get("error_sequence", reply), action["fatal"])
        header = bytes([FRAME_RESPONSE]) + unsigned_body(action.get("packet_id", packet_id)) + \
            unsigned_body(reply + action.get("sequence_offset", 0))
        if "record_error" in action:
            return header + bytes([FRAME_ERROR]) + \
                error_record(action.get("error_sequence", reply), action["record_error"])
        if "record" in action:
            return header + bytes.fromhex(action["record"])
        answer = action.get("answer", {})
        members = setup_members(answer, self.version) if is_setup else response_members(packet_id, answer)
        record = padded(members, action["size"]) if "size" in action else struct(members)
        return header + record

    async def read_request(self, reader):
        frame = (await reader.readexactly(1))[0]
        if frame != FRAME_REQUEST:
            raise ValueError("frame 0x%02x" % frame)
        packet_id = await read_integer(reader)
        sequence = await read_integer(reader)
        kind = (await reader.readexactly(1))[0]
        if kind != ID_STRUCT:
            raise ValueError("record 0x%02x" % kind)
        size = await read_integer(reader)
        record = Reader(await reader.readexactly(size)).members(size)
        return packet_id, sequence, record

    async def serve(self, reader, writer):
        conn = self.next_conn
        self.next_conn += 1
        self.writers[conn] = writer
        self.log("CONNECT %d" % conn)
        first = True
        try:
            while True:
                packet_id, sequence, record = await self.read_request(reader)
                if first:
                    version = record.get("1", {})
                    self.log("SETUP %d seq=%d version=%d.%d name=%s parameters=%s" % (
                        conn, sequence, version.get("1", 0), version.get("2", 0),
                        json.dumps(record.get("2", "")), json.dumps(record.get("3", {}), sort_keys=True)))
                    action = self.setup_action()
                else:
                    self.log("REQUEST %d kind=%d seq=%d record=%s" % (
                        conn, packet_id, sequence, json.dumps(record, sort_keys=True)))
                    action = self.kind_action(packet_id)
                if action.get("delay"):
                    await asyncio.sleep(action["delay"])
                if action.get("silent"):
                    continue
                if action.get("close"):
                    break
                data = self.answer(packet_id, sequence, action, first)
                if "cut" in action:
                    writer.write(data[:action["cut"]])
                    await writer.drain()
                    break
                writer.write(data)
                await writer.drain()
                self.log("ANSWER %d kind=%d seq=%d action=%s" % (
                    conn, packet_id, sequence + 1, json.dumps(action, sort_keys=True)))
                first = False
        except (asyncio.IncompleteReadError, ConnectionError, ValueError, IndexError):
            pass
        finally:
            self.writers.pop(conn, None)
            writer.close()
            self.log("CLOSED %d" % conn)

    def close_all(self):
        for writer in list(self.writers.values()):
            writer.close()


async def read_integer(reader):
    first = (await reader.readexactly(1))[0]
    value = (first >> 1) & 0x3F
    shift = 6
    more = first & 1
    while more:
        byte = (await reader.readexactly(1))[0]
        value |= ((byte >> 1) & 0x7F) << shift
        shift += 7
        more = byte & 1
    return value


async def commands(server):
    loop = asyncio.get_running_loop()
    reader = asyncio.StreamReader()
    await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(reader), sys.stdin)
    count = 0
    while True:
        line = await reader.readline()
        if not line:
            return
        if not line.strip():
            continue
        command = json.loads(line)
        count += 1
        if "scenario" in command:
            server.scenario = command["scenario"]
            server.used = {}
        if command.get("close"):
            server.close_all()
            while server.writers:
                await asyncio.sleep(0.01)
        print("ACK %d" % count, flush=True)


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--version", default="1.0")
    parser.add_argument("--scenario", default="{}")
    args = parser.parse_args()
    major, minor = (int(part) for part in args.version.split("."))
    server = Server(args.log, (major, minor), json.loads(args.scenario))
    listener = await asyncio.start_server(server.serve, "127.0.0.1", 0)
    print("PORT %d" % listener.sockets[0].getsockname()[1], flush=True)
    await commands(server)
    listener.close()
    server.close_all()


if __name__ == "__main__":
    asyncio.run(main())
