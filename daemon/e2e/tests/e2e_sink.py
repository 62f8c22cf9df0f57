#!/usr/bin/python3
"""The downstream SMTP server of the end-to-end tests: aiosmtpd on 127.0.0.1
at a free port. Each mail it takes is written whole to
<directory>/mail-<n>.eml (renamed into place once complete): one
"X-Sink-From: <sender>" line, one "X-Sink-To: <recipient>" line per
recipient, then the data exactly as received. Prints "PORT <n>" when ready
and ends when its standard input closes. Exit status 3: aiosmtpd is
missing."""

import asyncio
import os
import socket
import sys

try:
    from aiosmtpd.smtp import SMTP
except ImportError:
    sys.exit(3)


class Store:
    def __init__(self, directory):
        self.directory = directory
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        path = os.path.join(self.directory, "mail-%06d.eml" % self.count)
        with open(path + ".part", "wb") as out:
            out.write(b"X-Sink-From: " + envelope.mail_from.encode("utf-8", "replace") + b"\r\n")
            for recipient in envelope.rcpt_tos:
                out.write(b"X-Sink-To: " + recipient.encode("utf-8", "replace") + b"\r\n")
            out.write(envelope.original_content or b"")
        os.rename(path + ".part", path)
        return "250 OK stored"


async def serve(directory):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(256)
    store = Store(directory)
    loop = asyncio.get_running_loop()
    server = await loop.create_server(lambda: SMTP(store, decode_data=False), sock=listener)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    await loop.run_in_executor(None, sys.stdin.read)
    server.close()


if __name__ == "__main__":
    asyncio.run(serve(sys.argv[1]))
