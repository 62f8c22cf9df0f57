#!/usr/bin/python3
"""A downstream SMTP server of the end-to-end tests on bare sockets (no
module beyond the standard library), strict about the envelope: on
127.0.0.1 at a free port, it writes every command line it receives to
<directory>/log as "CMD " and the line exactly as received, without its
CR LF. It refuses with 501 a MAIL or RCPT line that is not "MAIL FROM:<path>"
or "RCPT TO:<path>" with nothing between the colon and the "<", and
answers recipients by their local part: one that begins with "temp" gets
450, one that begins with "perm" 550, any other 250. Each mail it takes is
written whole to <directory>/mail-<n>.eml (renamed into place once
complete): "X-Sink-From: <sender>", one "X-Sink-To: <recipient>" line per
recipient, then the data dot-unstuffed. Prints "PORT <n>" when ready and
ends when its standard input closes."""

import os
import re
import socketserver
import sys
import threading

# Longer lines than any test sends end the session.
MAX_LINE = 64 * 1024
MAIL = re.compile(r"MAIL FROM:<(.*)>((?: [^ ]+)*)$", re.IGNORECASE)
RCPT = re.compile(r"RCPT TO:<(.*)>((?: [^ ]+)*)$", re.IGNORECASE)


class Relay(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, directory):
        super().__init__(("127.0.0.1", 0), Session)
        self.directory = directory
        self.lock = threading.Lock()
        self.count = 0

    def record(self, text):
        with self.lock, open(os.path.join(self.directory, "log"), "a", encoding="latin-1") as log:
            log.write(text + "\n")

    def store(self, sender, recipients, data):
        with self.lock:
            self.count += 1
            path = os.path.join(self.directory, "mail-%06d.eml" % self.count)
        with open(path + ".part", "wb") as out:
            out.write(b"X-Sink-From: " + sender.encode("latin-1") + b"\r\n")
            for recipient in recipients:
                out.write(b"X-Sink-To: " + recipient.encode("latin-1") + b"\r\n")
            out.write(data)
        os.rename(path + ".part", path)


class Session(socketserver.StreamRequestHandler):
    def reply(self, text):
        self.wfile.write(text.encode("latin-1") + b"\r\n")
        self.wfile.flush()

    def readline(self):
        line = self.rfile.readline(MAX_LINE)
        if not line.endswith(b"\n"):
            return None
        return line

    def handle(self):
        self.reply("220 relay.test ESMTP")
        sender, recipients = None, []
        while True:
            line = self.readline()
            if line is None:
                return
            text = line.rstrip(b"\r\n").decode("latin-1")
            self.server.record("CMD " + text)
            verb = text[:4].upper()
            if verb == "EHLO":
                self.reply("250-relay.test\r\n250-SIZE 100000000\r\n250 8BITMIME")
            elif verb == "HELO":
                self.reply("250 relay.test")
            elif verb == "MAIL":
                match = MAIL.match(text)
                if not match:
                    self.reply("501 5.5.2 Syntax error in MAIL")
                    continue
                sender, recipients = match.group(1), []
                self.reply("250 2.1.0 OK")
            elif verb == "RCPT":
                match = RCPT.match(text)
                if not match or sender is None:
                    self.reply("501 5.5.2 Syntax error in RCPT")
                    continue
                local = match.group(1).rsplit("@", 1)[0].strip('"').lower()
                if local.startswith("temp"):
                    self.reply("450 4.2.0 Try again later")
                elif local.startswith("perm"):
                    self.reply("550 5.1.1 No such user")
                else:
                    recipients.append(match.group(1))
                    self.reply("250 2.1.5 OK")
            elif verb == "DATA":
                if not recipients:
                    self.reply("503 5.5.1 No valid recipients")
                    continue
                self.reply("354 Go ahead")
                data = b""
                while True:
                    line = self.readline()
                    if line is None:
                        return
                    if line == b".\r\n":
                        break
                    data += line[1:] if line.startswith(b".") else line
                self.server.store(sender, recipients, data)
                sender, recipients = None, []
                self.reply("250 2.0.0 Stored")
            elif verb == "RSET":
                sender, recipients = None, []
                self.reply("250 2.0.0 OK")
            elif verb == "NOOP":
                self.reply("250 2.0.0 OK")
            elif verb == "QUIT":
                self.reply("221 2.0.0 Bye")
                return
            else:
                self.reply("500 5.5.1 Unknown command")


def main():
    relay = Relay(sys.argv[1])
    threading.Thread(target=relay.serve_forever, daemon=True).start()
    print("PORT %d" % relay.server_address[1], flush=True)
    sys.stdin.read()
    relay.shutdown()


if __name__ == "__main__":
    main()
