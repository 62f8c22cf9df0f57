#!/usr/bin/python3
# A fake of the local antivirus daemon for the client's tests. It listens on
# 127.0.0.1 at a free port, prints "PORT <n>" once bound, greets every
# connection, and answers one command line at a time:
#   GET <name>          "100 <name>:<value>" (values set earlier, or from the
#                       script's "values"; "0" when unknown)
#   SET <name> <value>  stores the value, "100 <name>"
#   SCAN <path>         the next scripted scan, or else: "310 <path> <<<
#                       Eicar-Test-Signature" and "200 OK" for a file holding
#                       the EICAR test string, "200 OK" for another file,
#                       "319 PROC_ERROR" for one that cannot be read
#   RESET               "100 OK"
#   SCAN_ABORT, RESTART nothing
#   anything else       "350 unknown command"
# Every event is appended to a log file as "<connection> <event>": "+OPEN",
# each command line as received (before the answer goes out), "+CLOSED".
#
# The script (a JSON file) may hold:
#   "greetings": a list of step lists, one per connection in the order they
#                open (later ones get the default greeting "100 SAVAPI:4.0.0")
#   "scans":     a list of step lists, used by the SCAN commands in turn
#   "scan":      the step list of every SCAN after those
#   "values":    the starting option values
#   "replies":   {"<command line>": step list} answers for exact command lines
# A step list holds strings (sent as lines; "%PATH%" becomes the scanned
# path) and objects: {"line": text, "repeat": n, "pad": n} (the line n times,
# pad characters "x" appended), {"delay": seconds}, {"close": true} (ends the
# connection), {"silent": true} (answers nothing until the client goes),
# {"delete": true} (removes the scanned file, as daemons do with infected
# ones).

import json
import os
import socketserver
import sys
import threading
import time

script_path, log_path = sys.argv[1], sys.argv[2]
with open(script_path) as f:
    SCRIPT = json.load(f)

LOCK = threading.Lock()
STATE = {"connections": 0, "scans": 0}
VALUES = dict(SCRIPT.get("values", {}))
# The EICAR test string, kept in two pieces so that this file is not one.
EICAR = ("X5O!P%@AP[4\\PZX54(P^)7CC)7}$" + "EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*").encode()


def log(connection, event):
    with LOCK:
        with open(log_path, "a") as f:
            f.write("%d %s\n" % (connection, event))


class Closed(Exception):
    pass


class Handler(socketserver.StreamRequestHandler):
    def send(self, steps, path=""):
        for step in steps:
            if isinstance(step, str):
                step = {"line": step}
            if "delay" in step:
                time.sleep(step["delay"])
            if step.get("silent"):
                while self.rfile.read(4096):
                    pass
                raise Closed()
            if step.get("close"):
                raise Closed()
            if step.get("delete") and path:
                try:
                    os.unlink(path)
                except OSError:
                    pass
            if "line" in step:
                line = step["line"].replace("%PATH%", path) + "x" * step.get("pad", 0) + "\n"
                self.wfile.write((line * step.get("repeat", 1)).encode())
                self.wfile.flush()

    def scan_steps(self, path):
        with LOCK:
            n = STATE["scans"]
            STATE["scans"] += 1
        scans = SCRIPT.get("scans", [])
        if n < len(scans):
            return scans[n]
        if "scan" in SCRIPT:
            return SCRIPT["scan"]
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError:
            return ["319 PROC_ERROR"]
        if EICAR in data:
            return ["310 %PATH% <<< Eicar-Test-Signature", "200 OK"]
        return ["200 OK"]

    def answer(self, line):
        replies = SCRIPT.get("replies", {})
        if line in replies:
            return replies[line], ""
        word, _, rest = line.partition(" ")
        if word == "GET":
            with LOCK:
                value = VALUES.get(rest, "0")
            return ["100 %s:%s" % (rest, value)], ""
        if word == "SET":
            name, _, value = rest.partition(" ")
            with LOCK:
                VALUES[name] = value
            return ["100 " + name], ""
        if word == "SCAN":
            return self.scan_steps(rest), rest
        if word == "RESET":
            return ["100 OK"], ""
        if word in ("SCAN_ABORT", "RESTART"):
            return [], ""
        return ["350 unknown command"], ""

    def handle(self):
        with LOCK:
            STATE["connections"] += 1
            self.number = STATE["connections"]
        log(self.number, "+OPEN")
        try:
            greetings = SCRIPT.get("greetings", [])
            self.send(greetings[self.number - 1] if self.number <= len(greetings) else ["100 SAVAPI:4.0.0"])
            while True:
                raw = self.rfile.readline()
                if not raw:
                    break
                line = raw.decode("utf-8", "replace").rstrip("\r\n")
                log(self.number, line)
                steps, path = self.answer(line)
                self.send(steps, path)
        except (Closed, ConnectionError):
            pass
        finally:
            try:
                self.request.shutdown(2)
            except OSError:
                pass
            self.request.close()
            log(self.number, "+CLOSED")


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


server = Server(("127.0.0.1", 0), Handler)
print("PORT %d" % server.server_address[1], flush=True)
server.serve_forever()
