#!/usr/bin/python3
"""The engine's cache file "dyndata.dat" written and read the way its format
describes it, without the engine's code: Blowfish CFB64 over the whole file
with a zero vector, and inside a timestamp, the QRL store, the variable store
and the link store. The stores written hold no rules and no link patterns,
only integer variables.

  cache_file.py write KEYHEX PATH TIMESTAMP QRLREV VARREV LINKREV [NAME=VALUE ...]
  cache_file.py read KEYHEX PATH
read prints one line: the timestamp, the three revisions, the integer
variables as NAME=VALUE, the numbers of rules and link patterns, and the
count of bytes left after the link store."""

import struct
import sys

try:
    from Cryptodome.Cipher import Blowfish
except ImportError:
    sys.exit(3)


def be32(value):
    return struct.pack(">I", value)


def cipher(key):
    return Blowfish.new(key, Blowfish.MODE_CFB, iv=b"\0" * 8, segment_size=64)


def number(value):
    return be32(4) + be32(value)


def empty_list():
    return be32(4) + be32(0)


def int_map(entries):
    body = be32(len(entries))
    for name in sorted(entries):
        raw = name.encode()
        body += be32(len(raw)) + raw + be32(entries[name] & 0xFFFFFFFF)
    return be32(len(body)) + body


def write(key, path, timestamp, qrl, variables, links, pairs):
    entries = {}
    for pair in pairs:
        name, value = pair.split("=", 1)
        entries[name] = int(value)
    plain = number(timestamp)
    plain += number(qrl) + empty_list()
    plain += number(variables) + int_map(entries) + be32(4) + be32(0)
    plain += number(links) + empty_list()
    with open(path, "wb") as f:
        f.write(cipher(key).encrypt(plain))


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def u32(self):
        value = struct.unpack(">I", self.data[self.at : self.at + 4])[0]
        self.at += 4
        return value

    def number(self):
        if self.u32() != 4:
            raise ValueError("wrong size header")
        return self.u32()

    def skip_list(self):
        size = self.u32()
        end = self.at + size
        count = self.u32()
        self.at = end
        return count

    def int_map(self):
        size = self.u32()
        end = self.at + size
        entries = {}
        for _ in range(self.u32()):
            length = self.u32()
            name = self.data[self.at : self.at + length].decode()
            self.at += length
            entries[name] = self.u32()
        self.at = end
        return entries


def read(key, path):
    with open(path, "rb") as f:
        reader = Reader(cipher(key).decrypt(f.read()))
    timestamp = reader.number()
    qrl = reader.number()
    rules = reader.skip_list()
    variables = reader.number()
    ints = reader.int_map()
    reader.skip_list()
    links = reader.number()
    patterns = reader.skip_list()
    pairs = " ".join("%s=%d" % (name, ints[name]) for name in sorted(ints))
    print("%d %d %d %d [%s] rules=%d patterns=%d rest=%d"
          % (timestamp, qrl, variables, links, pairs, rules, patterns, len(reader.data) - reader.at))


def main():
    key = bytes.fromhex(sys.argv[2])
    if sys.argv[1] == "write":
        write(key, sys.argv[3], *[int(v) for v in sys.argv[4:8]], sys.argv[8:])
    else:
        read(key, sys.argv[3])


if __name__ == "__main__":
    main()
