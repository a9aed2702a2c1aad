"""mruby/fetch-source, and configuring with it, against a stand-in Debian
archive (archive/, signed by archive-key.asc; make_archive.py makes them)
served on loopback, whole, with one file tampered with, or not at all. Only
a mirror that cannot be reached lets configuring fall back to the system
mruby; a source that does not verify stops it.

    python3 fetch_source_test.py FETCH_SOURCE [CMAKE SOURCE_DIR GENERATOR CC CXX]

Without the CMake arguments (a cross build) the configuring cases skip.
"""

import functools
import http.server
import pathlib
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import unittest

HERE = pathlib.Path(__file__).resolve().parent
FETCH_SOURCE = None
CONFIGURE = None  # [cmake, source dir, generator, cc, cxx]
POOL = "pool/main/m/mruby"
DISTS = "dists/trixie"


def change_byte(path, at=-1):
    """Changes one byte: the size stays, the checksum does not."""
    data = bytearray(path.read_bytes())
    data[at] ^= 0x20
    path.write_bytes(bytes(data))


def add_byte(path):
    """One byte more: the size changes."""
    path.write_bytes(path.read_bytes() + b"\0")


def change_text(path, old, new):
    text = path.read_text()
    assert old in text, (path, old)
    path.write_text(text.replace(old, new, 1))


def change_sources(archive):
    change_text(archive / DISTS / "main/source/Sources", "Version: 3.3.0-1", "Version: 3.3.0-2")


def unsign(archive):
    """Leaves the Release the signature covered, with no signature at all."""
    signed = (archive / DISTS / "InRelease").read_text()
    body = signed.split("\n\n", 1)[1].split("-----BEGIN PGP SIGNATURE-----")[0]
    (archive / DISTS / "Release").write_text(body)
    (archive / DISTS / "InRelease").unlink()


# Each case: its name, what it does to the archive (None: serve it whole; a
# string "unreached": serve nothing), fetch-source's status and what its
# reason must say.
FETCHES = [
    ("the archive whole", None, 0, None),
    ("a tarball one byte off", lambda a: change_byte(a / POOL / "mruby_3.3.0.orig.tar.gz"),
     1, "Hash Sum mismatch"),
    ("a tarball one byte longer",
     lambda a: add_byte(a / POOL / "mruby_3.3.0-1.debian.tar.xz"),
     1, "unexpected size"),
    ("the .dsc changed", lambda a: change_text(a / POOL / "mruby_3.3.0-1.dsc", "sieve authors",
                                               "sieve AUTHORS"), 1, "Hash Sum mismatch"),
    ("the Sources index changed", change_sources, 1, "Hash Sum mismatch"),
    ("the signed Release changed", lambda a: change_text(a / DISTS / "InRelease", "Label: sieve test",
                                                         "Label: sieve tost"),
     # apt 2.6 says the signature is invalid, apt 3 (with sqv) that the
     # index is not signed.
     1, ("signatures were invalid", "is not signed")),
    ("a Release without signature", unsign, 1, "is not signed"),
    ("the mirror unreached", "unreached", 2, "no mirror reached"),
]

# Configuring against the same archive: what it does to it, whether
# configuring succeeds, and what it must say.
CONFIGURES = [
    # Signed as it should be, but not Debian's: its .dsc is not the tested one.
    ("a source that is not the one tested", None, False, "did not verify: its .dsc has SHA-256"),
    ("a refused index", change_sources, False, "was refused: trixie's index"),
    ("the mirror unreached", "unreached", True, "the mirror could not be reached"),
]


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Mirror:
    """The archive, tampered with as a case says, on a loopback port; with
    "unreached", a loopback port that nothing listens on."""

    def __init__(self, scratch, tamper):
        self.server = None
        if tamper == "unreached":
            with socket.socket() as unused:
                unused.bind(("127.0.0.1", 0))
                self.port = unused.getsockname()[1]
            return
        served = scratch / "served"
        shutil.copytree(HERE / "archive", served / "debian")
        if tamper is not None:
            tamper(served / "debian")
        handler = functools.partial(Handler, directory=str(served))
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        if self.server is not None:
            self.server.shutdown()
            self.server.server_close()


def system_root(scratch, port):
    """A system whose apt sources name the mirror and whose apt trusts its key."""
    root = scratch / "root"
    (root / "etc/apt/trusted.gpg.d").mkdir(parents=True)
    (root / "etc/os-release").write_text("VERSION_CODENAME=bookworm\n")
    (root / "etc/apt/sources.list").write_text(f"deb http://127.0.0.1:{port}/debian bookworm main\n")
    shutil.copy(HERE / "archive-key.asc", root / "etc/apt/trusted.gpg.d/sieve-test-archive.asc")
    return root


class FetchSourceTest(unittest.TestCase):
    def setUp(self):
        missing = [tool for tool in ("apt-get", "dpkg-source") if shutil.which(tool) is None]
        if missing:
            self.skipTest(f"fetch-source needs {' and '.join(missing)} (Debian)")

    def serve(self, tamper):
        scratch = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))
        mirror = Mirror(scratch, tamper)
        self.addCleanup(mirror.close)
        return scratch, system_root(scratch, mirror.port)

    def test_fetches(self):
        for name, tamper, status, reason in FETCHES:
            with self.subTest(name):
                scratch, root = self.serve(tamper)
                dest = scratch / "fetched"
                run = subprocess.run([FETCH_SOURCE, dest, "trixie", root], capture_output=True,
                                     text=True, timeout=120, check=False)
                self.assertEqual(run.returncode, status, run.stdout + run.stderr)
                if status == 0:
                    self.assertTrue((dest / "source/Rakefile").is_file())
                    self.assertIn("Version: 3.3.0-1", (dest / "source.dsc").read_text())
                    self.assertEqual((dest / "fetched").read_text(), "trixie\n")
                else:
                    reasons = (reason,) if isinstance(reason, str) else reason
                    self.assertTrue(any(said in run.stdout for said in reasons),
                                    f"none of {reasons} in {run.stdout!r}")
                    self.assertFalse((dest / "fetched").exists())
                    self.assertFalse((dest / "source").exists())

    def test_configures(self):
        if CONFIGURE is None:
            self.skipTest("no configuring in a cross build: the cases are this machine's")
        cmake, source, generator, cc, cxx = CONFIGURE
        for name, tamper, succeeds, says in CONFIGURES:
            with self.subTest(name):
                scratch, root = self.serve(tamper)
                run = subprocess.run(
                    [cmake, "-S", source, "-B", scratch / "build", "-G", generator,
                     f"-DCMAKE_C_COMPILER={cc}", f"-DCMAKE_CXX_COMPILER={cxx}",
                     f"-DSIEVE_MRUBY_APT_ROOT={root}", "-DSIEVE_MRUBY_PGO=OFF",
                     "-DSIEVE_MRUBY_LTO=OFF", "-DSIEVE_PACKAGE_TEST=OFF"],
                    capture_output=True, text=True, timeout=300, check=False)
                said = " ".join((run.stdout + run.stderr).split())
                self.assertEqual(run.returncode == 0, succeeds, said)
                self.assertIn(says, said)
                if succeeds:
                    self.assertIn("linking the system mruby", said)
                else:
                    self.assertNotIn("system mruby instead", said)


if __name__ == "__main__":
    FETCH_SOURCE = sys.argv.pop(1)
    if len(sys.argv) >= 6:
        CONFIGURE, sys.argv[1:6] = sys.argv[1:6], []
    unittest.main()
