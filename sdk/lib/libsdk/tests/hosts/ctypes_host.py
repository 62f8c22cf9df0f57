"""A host in Python over the shared library with ctypes.

Checks what a host that is not C sees: the exported symbols are exactly the
functions of the header, the structures lay out as the header says, a
creation failure is cut to the host's buffer, and callbacks reach the host
on threads other than its main one. Arguments: the shared library and the
header. Exit status 0 when every check held.
"""
import ctypes
import os
import re
import subprocess
import sys
import tempfile
import threading
import unittest

LIBRARY, HEADER = sys.argv[1], sys.argv[2]
sdk = ctypes.CDLL(LIBRARY)

LOG_CALLBACK = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_int, ctypes.c_char_p)
MALLOC = ctypes.CFUNCTYPE(ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t)
REALLOC = ctypes.CFUNCTYPE(ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t)
FREE = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_void_p)


class Svdb(ctypes.Structure):
    _fields_ = [("host", ctypes.c_char_p), ("port", ctypes.c_uint16), ("priority", ctypes.c_uint32)]


class MemoryCallbacks(ctypes.Structure):
    _fields_ = [("malloc", MALLOC), ("realloc", REALLOC), ("free", FREE)]


sdk.sv_config_create.restype = ctypes.c_void_p
sdk.sv_config_destroy.argtypes = [ctypes.c_void_p]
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


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
