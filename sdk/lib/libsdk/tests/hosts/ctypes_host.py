"""A host in Python over the shared library with ctypes.

Checks what a host that is not C sees: the exported symbols are exactly the
functions of the header, the structures lay out as the header says, a
creation failure is cut to the host's buffer, callbacks reach the host on
threads other than its main one, and network callbacks over Python sockets
carry every connection of an engine (an update, a scan) to the fake
classification-database server. Arguments: the shared library and the
header. Exit status 0 when every check held.
"""
import ctypes
import os
import re
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

LIBRARY, HEADER = sys.argv[1], sys.argv[2]
sdk = ctypes.CDLL(LIBRARY)

LOG_CALLBACK = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_int, ctypes.c_char_p)
MALLOC = ctypes.CFUNCTYPE(ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t)
REALLOC = ctypes.CFUNCTYPE(ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t)
FREE = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_void_p)


ERROR_P = ctypes.POINTER(ctypes.c_int)
NET_CONNECT = ctypes.CFUNCTYPE(ctypes.c_void_p, ctypes.c_uint32, ctypes.c_uint16, ctypes.c_uint64, ERROR_P,
                               ctypes.c_void_p)
NET_CLOSE = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
NET_READ = ctypes.CFUNCTYPE(ctypes.c_int64, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint64, ctypes.c_uint64,
                            ERROR_P, ctypes.c_void_p)
NET_LISTEN = ctypes.CFUNCTYPE(ctypes.c_void_p, ctypes.c_uint32, ctypes.c_uint16, ctypes.c_uint32, ctypes.c_void_p)
NET_ACCEPT = ctypes.CFUNCTYPE(ctypes.c_void_p, ctypes.c_void_p, ctypes.POINTER(ctypes.c_uint32),
                              ctypes.POINTER(ctypes.c_uint16), ctypes.c_uint64, ERROR_P, ctypes.c_void_p)
NET_LOCALADDRESS = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(ctypes.c_uint32),
                                    ctypes.POINTER(ctypes.c_uint16), ERROR_P, ctypes.c_void_p)
NO_TIMEOUT = 2 ** 64 - 1


class NetCallbacks(ctypes.Structure):
    _fields_ = [("connect", NET_CONNECT), ("close", NET_CLOSE), ("read", NET_READ), ("write", NET_READ),
                ("listen", NET_LISTEN), ("accept", NET_ACCEPT), ("localaddress", NET_LOCALADDRESS)]


class PythonSockets:
    """The seven network callbacks over Python sockets; handles are numbers
    of a table. Records the connects and the handles still open."""

    def __init__(self):
        self.lock = threading.Lock()
        self.sockets = {}
        self.next = 1
        self.connects = []
        self.listened = []
        self.table = NetCallbacks(NET_CONNECT(self.connect), NET_CLOSE(self.close), NET_READ(self.read),
                                  NET_READ(self.write), NET_LISTEN(self.listen), NET_ACCEPT(self.accept),
                                  NET_LOCALADDRESS(self.localaddress))

    def add(self, sock):
        with self.lock:
            handle = self.next
            self.next += 1
            self.sockets[handle] = sock
            return handle

    def get(self, handle):
        with self.lock:
            return self.sockets[handle]

    @staticmethod
    def fail(error, message, e):
        error[0] = 2 if isinstance(e, socket.timeout) else 1
        ctypes.memmove(message, str(e).encode()[:1000] + b"\0", len(str(e).encode()[:1000]) + 1)

    @staticmethod
    def seconds(timeout):
        return None if timeout == NO_TIMEOUT else timeout / 1000.0

    def connect(self, ip, port, timeout, error, message):
        address = socket.inet_ntoa(ip.to_bytes(4, "big"))
        with self.lock:
            self.connects.append((address, port))
        try:
            return self.add(socket.create_connection((address, port), timeout=self.seconds(timeout)))
        except OSError as e:
            self.fail(error, message, e)
            return None

    def close(self, handle, message):
        with self.lock:
            sock = self.sockets.pop(handle)
        sock.close()
        return 1

    def read(self, handle, buffer, length, timeout, error, message):
        sock = self.get(handle)
        try:
            sock.settimeout(self.seconds(timeout))
            data = sock.recv(min(length, 65536))
        except OSError as e:
            self.fail(error, message, e)
            return -1
        ctypes.memmove(buffer, data, len(data))
        return len(data)

    def write(self, handle, buffer, length, timeout, error, message):
        sock = self.get(handle)
        try:
            sock.settimeout(self.seconds(timeout))
            return sock.send(ctypes.string_at(buffer, length))
        except OSError as e:
            self.fail(error, message, e)
            return -1

    def listen(self, ip, port, backlog, message):
        sock = socket.socket()
        sock.bind((socket.inet_ntoa(ip.to_bytes(4, "big")), port))
        sock.listen(backlog)
        with self.lock:
            self.listened.append(sock.getsockname())
        return self.add(sock)

    def accept(self, listener, ip, port, timeout, error, message):
        sock = self.get(listener)
        try:
            sock.settimeout(self.seconds(timeout))
            accepted, (address, remote) = sock.accept()
        except OSError as e:
            self.fail(error, message, e)
            return None
        ip[0] = int.from_bytes(socket.inet_aton(address), "big")
        port[0] = remote
        return self.add(accepted)

    def localaddress(self, listener, ip, port, error, message):
        address, bound = self.get(listener).getsockname()
        ip[0] = int.from_bytes(socket.inet_aton(address), "big")
        port[0] = bound
        return 1


class FakeServer:
    """fake_svdb_server.py of the client tests with keys made by openssl."""

    def __init__(self, directory):
        self.directory = directory
        for command in ("openssl genrsa -out server.pem 2048",
                        "openssl rsa -in server.pem -RSAPublicKey_out -outform DER -out server-public.der",
                        "openssl genrsa -out client.pem 2048",
                        "openssl rsa -in client.pem -traditional -outform DER -out client.der",
                        "openssl rsa -in client.pem -pubout -out client-public.pem"):
            subprocess.run(command, shell=True, check=True, cwd=directory, capture_output=True)
        script = os.path.join(os.path.dirname(HEADER), "..", "..", "..", "libraries", "libsvproto", "tests",
                              "fake_svdb_server.py")
        self.log = os.path.join(directory, "server.log")
        self.process = subprocess.Popen(
            ["/usr/bin/python3", script, "--server-key", os.path.join(directory, "server.pem"),
             "--client-key", os.path.join(directory, "client-public.pem"), "--log", self.log],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        line = self.process.stdout.readline().decode()
        if not line.startswith("PORT "):
            self.stop()
            raise unittest.SkipTest("the fake server did not start (pycryptodome missing?)")
        self.port = int(line.split()[1])

    def key(self, name):
        with open(os.path.join(self.directory, name), "rb") as f:
            return f.read()

    def lines(self, prefix):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return [line for line in f.read().splitlines() if line.startswith(prefix)]

    def stop(self):
        self.process.stdin.close()
        self.process.stdout.close()
        self.process.kill()
        self.process.wait(20)


class Svdb(ctypes.Structure):
    _fields_ = [("host", ctypes.c_char_p), ("port", ctypes.c_uint16), ("priority", ctypes.c_uint32)]


class MemoryCallbacks(ctypes.Structure):
    _fields_ = [("malloc", MALLOC), ("realloc", REALLOC), ("free", FREE)]


sdk.sv_config_create.restype = ctypes.c_void_p
sdk.sv_config_destroy.argtypes = [ctypes.c_void_p]
sdk.sv_config_clearError.argtypes = [ctypes.c_void_p]
sdk.sv_config_getSvdbs.restype = ctypes.POINTER(ctypes.POINTER(Svdb))
sdk.sv_config_getSvdbs.argtypes = [ctypes.c_void_p]
sdk.sv_config_clearSvdbs.argtypes = [ctypes.c_void_p]
sdk.sv_config_addSvdb.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_uint16, ctypes.c_uint32]
sdk.sv_config_setProductString.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
sdk.sv_config_setWorkDirectory.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
sdk.sv_config_setLogCallback.argtypes = [ctypes.c_void_p, LOG_CALLBACK]
sdk.sv_config_setLogContext.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
sdk.sv_config_setMemoryCallbacks.argtypes = [ctypes.c_void_p, MemoryCallbacks]
sdk.sv_config_getErrorString.restype = ctypes.c_char_p
sdk.sv_config_getErrorString.argtypes = [ctypes.c_void_p]
sdk.sv_engine_create.restype = ctypes.c_void_p
sdk.sv_engine_create.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int32), ctypes.c_char_p, ctypes.c_uint32]
sdk.sv_engine_destroy.argtypes = [ctypes.c_void_p]
sdk.sv_engine_update.argtypes = [ctypes.c_void_p]
sdk.sv_config_setNetCallbacks.argtypes = [ctypes.c_void_p, NetCallbacks]
sdk.sv_config_setSvdbKeys.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p,
                                      ctypes.c_size_t]
sdk.sv_config_setEnableGtube.argtypes = [ctypes.c_void_p, ctypes.c_int]
sdk.sv_request_create.restype = ctypes.c_void_p
sdk.sv_request_create.argtypes = [ctypes.c_void_p]
sdk.sv_request_destroy.argtypes = [ctypes.c_void_p]
sdk.sv_request_scanBuffer.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_uint64]
sdk.sv_request_getErrorString.restype = ctypes.c_char_p
sdk.sv_request_getErrorString.argtypes = [ctypes.c_void_p]
sdk.sv_request_getMajorType.argtypes = [ctypes.c_void_p]
SV_MAJOR_SPAM = 3
GTUBE_MAIL = (b"From: alice@example.com\r\nTo: bob@example.org\r\nSubject: test\r\n\r\n"
              b"XJS*C4JDBQADN1.NSBN3*2IDNEN*GTUBE-STANDARD-ANTI-UBE-TEST-EMAIL*C.34X\r\n")


def closed_port():
    import socket
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def usable_config(directory):
    config = sdk.sv_config_create()
    sdk.sv_config_clearSvdbs(config)
    sdk.sv_config_setProductString(config, b"ctypes host")
    sdk.sv_config_setWorkDirectory(config, directory.encode())
    sdk.sv_config_addSvdb(config, b"127.0.0.1", closed_port(), 10)
    return config


class CtypesHost(unittest.TestCase):
    def test_exports_are_the_header(self):
        with open(HEADER) as f:
            declared = set(re.findall(r"SV_EXPORT[^;]*?\b(sv_\w+)\s*\(", f.read()))
        out = subprocess.run(["nm", "-D", "--defined-only", LIBRARY], check=True,
                             capture_output=True, text=True).stdout
        exported = {line.split()[-1] for line in out.splitlines() if line.strip()}
        self.assertEqual(declared, exported)
        for internal in ("sv_config_clone", "sv_config_setIDPrefix", "sv_config_getIDPrefix"):
            self.assertNotIn(internal, exported)

    def test_server_records(self):
        config = sdk.sv_config_create()
        sdk.sv_config_clearSvdbs(config)
        self.assertEqual(0, sdk.sv_config_addSvdb(config, b"first.invalid", 1234, 70000))
        self.assertEqual(0, sdk.sv_config_addSvdb(config, b"second.invalid", 65535, 20))
        servers = sdk.sv_config_getSvdbs(config)
        self.assertEqual((b"first.invalid", 1234, 70000),
                         (servers[0].contents.host, servers[0].contents.port, servers[0].contents.priority))
        self.assertEqual((b"second.invalid", 65535, 20),
                         (servers[1].contents.host, servers[1].contents.port, servers[1].contents.priority))
        self.assertFalse(servers[2])
        sdk.sv_config_destroy(config)

    def test_memory_callbacks_layout(self):
        # A table with its third pointer missing is refused: the library reads
        # three pointers where the host put them.
        config = sdk.sv_config_create()
        table = MemoryCallbacks(MALLOC(lambda c, s: None), REALLOC(lambda c, b, s: None), FREE())
        self.assertEqual(11, sdk.sv_config_setMemoryCallbacks(config, table))
        self.assertEqual(b"Undefined memory callback", sdk.sv_config_getErrorString(config))
        sdk.sv_config_clearError(config)
        table.free = FREE(lambda c, b: None)
        self.assertEqual(0, sdk.sv_config_setMemoryCallbacks(config, table))
        sdk.sv_config_destroy(config)

    def test_creation_message_cut_to_the_buffer(self):
        code = ctypes.c_int32(-1)
        buffer = ctypes.create_string_buffer(b"#" * 16, 16)
        self.assertIsNone(sdk.sv_engine_create(None, ctypes.byref(code), buffer, 8))
        self.assertEqual(9, code.value)
        self.assertEqual(b"No conf\0########", buffer.raw)

    def test_log_callback_on_other_threads(self):
        seen = []
        lock = threading.Lock()

        @LOG_CALLBACK
        def log(context, level, text):
            with lock:
                seen.append((context, level, text, threading.get_ident()))

        def create(index, directory, idents):
            idents[index] = threading.get_ident()
            config = usable_config(directory)
            sdk.sv_config_setLogCallback(config, log)
            sdk.sv_config_setLogContext(config, index + 1)
            engine = sdk.sv_engine_create(config, None, None, 0)
            sdk.sv_config_destroy(config)
            self.assertTrue(engine)
            sdk.sv_engine_destroy(engine)

        with tempfile.TemporaryDirectory(prefix="tamrix-sdk-ctypes-") as directory:
            idents = [None] * 4
            threads = [threading.Thread(target=create, args=(i, directory, idents)) for i in range(4)]
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join(60)
        warnings = [(c, ident) for c, level, text, ident in seen
                    if level == 3 and text == b"There are no Svdb keys configured"]
        self.assertEqual(sorted((i + 1, idents[i]) for i in range(4)), sorted(warnings))
        self.assertNotIn(threading.main_thread().ident, idents)

    def test_network_callbacks_carry_every_connection(self):
        with tempfile.TemporaryDirectory(prefix="tamrix-sdk-ctypes-") as directory:
            server = FakeServer(directory)
            try:
                sockets = PythonSockets()
                config = usable_config(directory)
                sdk.sv_config_clearSvdbs(config)
                sdk.sv_config_addSvdb(config, b"127.0.0.1", server.port, 10)
                client, public = server.key("client.der"), server.key("server-public.der")
                self.assertEqual(0, sdk.sv_config_setSvdbKeys(config, client, len(client), public, len(public)))
                self.assertEqual(0, sdk.sv_config_setNetCallbacks(config, sockets.table))
                sdk.sv_config_setEnableGtube(config, 1)
                code = ctypes.c_int32(-1)
                engine = sdk.sv_engine_create(config, ctypes.byref(code), None, 0)
                sdk.sv_config_destroy(config)
                self.assertTrue(engine, code.value)
                self.assertEqual(0, sdk.sv_engine_update(engine))
                request = sdk.sv_request_create(engine)
                self.assertEqual(0, sdk.sv_request_scanBuffer(request, GTUBE_MAIL, len(GTUBE_MAIL)),
                                 sdk.sv_request_getErrorString(request))
                self.assertEqual(SV_MAJOR_SPAM, sdk.sv_request_getMajorType(request))
                sdk.sv_request_destroy(request)
                sdk.sv_engine_destroy(engine)
                # Every connection went through the callbacks: to the server,
                # or to the pool's own wake-up pair on 127.0.0.1; and every
                # handle was closed again.
                to_server = [c for c in sockets.connects if c == ("127.0.0.1", server.port)]
                self.assertTrue(to_server)
                for connect in sockets.connects:
                    self.assertIn(connect, [("127.0.0.1", server.port)] + sockets.listened)
                self.assertEqual({}, sockets.sockets)
                deadline = time.time() + 20
                while len(server.lines("REQUEST")) < len(to_server) and time.time() < deadline:
                    time.sleep(0.05)
                types = [line.split()[2] for line in server.lines("REQUEST")]
                self.assertEqual(1, types.count("18"))
                self.assertEqual(1, types.count("2"))
                # Sessions over callbacks are not reused: one handshake each.
                self.assertEqual(len(server.lines("REQUEST")), len(server.lines("CONNECT")))
                self.assertEqual(len(to_server), len(server.lines("CONNECT")))
            finally:
                server.stop()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
