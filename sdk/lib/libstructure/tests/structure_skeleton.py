"""Writes, for each mail-NNN.eml of a directory, what Python's own parser
(email.policy.default) makes of the mail's entity and header skeleton, as
mail-NNN.skeleton: one line per entity and per known header field, in
depth-first order, each "<depth> entity <content type with . for />" or
"<depth> header <lower-cased name>", depth counting the enclosing entities.
Headers come in the order of the mail, repeats kept; a message/rfc822
entity holds its inner mail.

Usage: structure_skeleton.py <directory> <count>
"""

import email
import email.policy
import os
import sys

KNOWN_HEADERS = {"from", "to", "cc", "bcc", "subject", "x-mailer", "message-id"}


def walk(message, depth, lines):
    lines.append("%d entity %s" % (depth, message.get_content_type().replace("/", ".")))
    for name in message.keys():
        if name.lower() in KNOWN_HEADERS:
            lines.append("%d header %s" % (depth, name.lower()))
    if message.is_multipart():
        for part in message.get_payload():
            walk(part, depth + 1, lines)


def main():
    directory, count = sys.argv[1], int(sys.argv[2])
    for number in range(count):
        stem = os.path.join(directory, "mail-%03d" % number)
        with open(stem + ".eml", "rb") as source:
            message = email.message_from_bytes(source.read(), policy=email.policy.default)
        lines = []
        walk(message, 0, lines)
        with open(stem + ".skeleton", "w") as out:
            out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
