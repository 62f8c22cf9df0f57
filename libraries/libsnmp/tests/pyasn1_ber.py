"""Independent BER check for the agent's tests: reads lines
"<kind> <value> <hex>" (kinds int, uns, c64, oid, len), decodes the hex
with pyasn1, compares it with the value, and prints "ok <hex>" with
pyasn1's own encoding of the value, or "bad <reason>"."""
import sys

from pyasn1.codec.ber import decoder, encoder
from pyasn1.type import tag, univ


class Unsigned32(univ.Integer):
    tagSet = univ.Integer.tagSet.tagImplicitly(tag.Tag(tag.tagClassApplication, tag.tagFormatSimple, 2))


class Counter64(univ.Integer):
    tagSet = univ.Integer.tagSet.tagImplicitly(tag.Tag(tag.tagClassApplication, tag.tagFormatSimple, 6))


def octets(length):
    return bytes((i * 7 + 3) & 0xFF for i in range(length))


def check(kind, text, data):
    if kind == "int":
        schema, value = univ.Integer(), int(text)
    elif kind == "uns":
        schema, value = Unsigned32(), int(text)
    elif kind == "c64":
        schema, value = Counter64(), int(text)
    elif kind == "oid":
        schema, value = univ.ObjectIdentifier(), tuple(int(arc) for arc in text.split("."))
    elif kind == "len":
        schema, value = univ.OctetString(), octets(int(text))
    else:
        return "bad kind " + kind
    decoded, rest = decoder.decode(data, asn1Spec=schema)
    if rest:
        return "bad trailing bytes"
    got = bytes(decoded) if kind == "len" else (tuple(decoded) if kind == "oid" else int(decoded))
    if got != value:
        return "bad decoded %r" % (got,)
    return "ok " + encoder.encode(schema.clone(value)).hex()


def main():
    with open(sys.argv[1]) as lines:
        for line in lines:
            kind, text, data = line.split()
            try:
                print(check(kind, text, bytes.fromhex(data)))
            except Exception as error:  # one bad line must not hide the others
                print("bad " + type(error).__name__)


main()
