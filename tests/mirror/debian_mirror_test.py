"""scripts/debian-mirror on sample machines: each case is the files of one
machine's /etc and the mirrors it must print, best first (none: it fails).

    python3 debian_mirror_test.py SCRIPT
"""

import pathlib
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = None

BOOKWORM = {"etc/os-release": 'VERSION_CODENAME=bookworm\nID=debian\n',
            "etc/debian_version": "12.11\n"}
TRIXIE = {"etc/os-release": 'VERSION_CODENAME="trixie"\n', "etc/debian_version": "13.2\n"}
# What debootstrap makes of sid.
SID = {"etc/os-release": "VERSION_CODENAME=forky\n", "etc/debian_version": "forky/sid\n"}

CASES = [
    ("a cloud image's deb822, a comment inside a stanza", BOOKWORM, {
        "etc/apt/sources.list.d/debian.sources": """\
            Types: deb
            # http://snapshot.debian.org/archive/debian/20250520T000000Z
            URIs: http://deb.debian.org/debian
            Suites: bookworm bookworm-updates
            Components: main
            Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

            Types: deb
            URIs: http://deb.debian.org/debian-security
            Suites: bookworm-security
            Components: main
            """,
    }, ["http://deb.debian.org/debian"]),

    ("sid as debootstrap makes it: named sid, os-release says forky", SID, {
        "etc/apt/sources.list": "deb http://deb.debian.org/debian sid main\n",
    }, ["http://deb.debian.org/debian"]),

    ("testing by its codename from debian_version", SID, {
        "etc/apt/sources.list": "deb http://ftp.de.debian.org/debian/ forky main\n",
    }, ["http://ftp.de.debian.org/debian"]),

    ("aliases; the release before its updates, security left out", TRIXIE, {
        "etc/apt/sources.list": """\
            deb http://security.debian.org/debian-security stable-security main
            deb http://ftp.fr.debian.org/debian stable-updates main
            deb http://ftp.nl.debian.org/debian stable main contrib
            """,
    }, ["http://ftp.nl.debian.org/debian", "http://ftp.fr.debian.org/debian"]),

    ("testing by alias in deb822, lower-case keys, several URIs", SID, {
        "etc/apt/sources.list.d/testing.sources": """\
            types: deb deb-src
            uris: http://mirror.one.example/debian http://mirror.two.example/debian/
            suites: testing testing-updates
            components: main non-free-firmware
            """,
    }, ["http://mirror.one.example/debian", "http://mirror.two.example/debian"]),

    ("a disabled stanza and commented-out lines are not used", BOOKWORM, {
        "etc/apt/sources.list": """\
            # deb http://old.example/debian bookworm main
            #deb http://older.example/debian bookworm main
            deb http://used.example/debian bookworm main # the one in use
            """,
        "etc/apt/sources.list.d/off.sources": """\
            Types: deb
            URIs: http://disabled.example/debian
            Suites: bookworm
            Components: main
            Enabled: no
            """,
    }, ["http://used.example/debian"]),

    ("options in brackets, with blanks inside", BOOKWORM, {
        "etc/apt/sources.list.d/mirror.list": """\
            deb [ arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg ] http://a.example/debian bookworm main
            deb [trusted=yes] http://b.example/debian bookworm-backports main
            """,
    }, ["http://a.example/debian", "http://b.example/debian"]),

    ("a source-only entry is a mirror too; a signing key spans lines", TRIXIE, {
        "etc/apt/sources.list.d/src.sources": """\
            Types: deb-src
            URIs: http://src.example/debian
            Suites: trixie
            Components: main
            Signed-By:
             -----BEGIN PGP PUBLIC KEY BLOCK-----
             .
             mQINBGPL0BUBEADmW5NdOOHwPIJlgPu6JDcKw/NZJPR8lsD3K87ZM18gzyQZJD+w
             -----END PGP PUBLIC KEY BLOCK-----
            """,
    }, ["http://src.example/debian"]),

    ("other vendors, other releases and discs are not this machine's mirror", BOOKWORM, {
        "etc/apt/sources.list": """\
            deb cdrom:[Debian GNU/Linux 12.0.0 _Bookworm_ - Official amd64 DVD Binary-1 20230610-10:23]/ bookworm contrib main
            deb http://archive.example/debian bullseye main
            deb https://download.docker.com/linux/debian bookworm stable
            deb https://packages.cloud.google.com/apt cloud-sdk-bookworm main
            """,
        "etc/apt/sources.list.d/nodesource.sources": """\
            Types: deb
            URIs: https://deb.nodesource.com/node_20.x
            Suites: nodistro
            Components: main
            """,
    }, []),

    ("a vendor's suite named like the release comes after Debian's", BOOKWORM, {
        "etc/apt/sources.list.d/a-vendor.list": "deb https://repo.vendor.example/apt bookworm main\n",
        "etc/apt/sources.list.d/debian.list": "deb http://deb.debian.org/debian bookworm main\n",
    }, ["http://deb.debian.org/debian", "https://repo.vendor.example/apt"]),

    ("the security archive alone, under its old and new suite names", BOOKWORM, {
        "etc/apt/sources.list": """\
            deb http://security.example/debian-security bookworm/updates main
            deb http://security.example/debian-security bookworm-security main
            deb http://security.debian.org/ bookworm-security main
            """,
    }, []),

    ("sources.list first, then sources.list.d in name order; no repeats", BOOKWORM, {
        "etc/apt/sources.list": "deb http://first.example/debian bookworm main\n",
        "etc/apt/sources.list.d/b.list": "deb http://third.example/debian bookworm main\n",
        "etc/apt/sources.list.d/a.sources": """\
            Types: deb
            URIs: http://second.example/debian http://first.example/debian/
            Suites: bookworm
            Components: main
            """,
        "etc/apt/sources.list.d/c.list.disabled": "deb http://ignored.example/debian bookworm main\n",
    }, ["http://first.example/debian", "http://second.example/debian",
        "http://third.example/debian"]),

    ("no sources at all", BOOKWORM, {}, []),
]


class DebianMirrorTest(unittest.TestCase):
    def test_cases(self):
        for name, release, sources, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                for path, text in {**release, **sources}.items():
                    file = pathlib.Path(root, path)
                    file.parent.mkdir(parents=True, exist_ok=True)
                    file.write_text(textwrap.dedent(text))
                run = subprocess.run([sys.executable, SCRIPT, root],
                                     capture_output=True, text=True, check=False)
                self.assertEqual(run.stdout.splitlines(), expected, run.stderr)
                if expected:
                    self.assertEqual(run.returncode, 0, run.stderr)
                else:
                    self.assertNotEqual(run.returncode, 0)
                    self.assertIn("no Debian mirror", run.stderr)


if __name__ == "__main__":
    SCRIPT = sys.argv.pop(1)
    unittest.main()
