#!/usr/bin/env python3
"""Makes tests/mirror/archive/, the signed stand-in Debian archive that
fetch_source_test.py serves on loopback, and archive-key.asc, the public key
that signs it. Run by hand when the archive must change (it needs gpg and
dpkg-dev); its output is committed, so that the test needs only apt.

    python3 make_archive.py

The archive holds suite trixie, component main, one source package: mruby
3.3.0-1, whose source is a Rakefile alone. The signing key is made afresh
each time and thrown away.
"""

import hashlib
import os
import pathlib
import shutil
import subprocess
import tempfile
import textwrap

HERE = pathlib.Path(__file__).resolve().parent
ARCHIVE = HERE / "archive"
KEY = HERE / "archive-key.asc"
SUITE = "trixie"
POOL = "pool/main/m/mruby"
# Every time stamp, the key's and the signature's too: 2026-01-01, before
# any clock that checks them (apt refuses a Release dated in its future,
# and gpgv a key made there).
EPOCH = "1767225600"
DATE = "Thu, 01 Jan 2026 00:00:00 +0000"
GPG_TIME = "20260101T000000!"


def run(*command, cwd=None, env=None):
    subprocess.run(command, cwd=cwd, env=env, check=True)


def source_package(work, pool):
    tree = work / "mruby-3.3.0"
    (tree / "debian/source").mkdir(parents=True)
    (tree / "Rakefile").write_text("# The test archive's stand-in for mruby's Rakefile.\n")
    run("tar", "--sort=name", "--owner=0", "--group=0", "--numeric-owner", f"--mtime=@{EPOCH}",
        "-czf", "mruby_3.3.0.orig.tar.gz", "mruby-3.3.0/Rakefile", cwd=work)
    (tree / "debian/source/format").write_text("3.0 (quilt)\n")
    (tree / "debian/rules").write_text("#!/usr/bin/make -f\n%:\n\tdh $@\n")
    (tree / "debian/rules").chmod(0o755)
    (tree / "debian/control").write_text(textwrap.dedent("""\
        Source: mruby
        Maintainer: the sieve authors <sieve@example.invalid>
        Standards-Version: 4.6.2

        Package: mruby
        Architecture: any
        Description: stand-in for the test archive
         Not mruby.
        """))
    (tree / "debian/changelog").write_text(textwrap.dedent(f"""\
        mruby (3.3.0-1) {SUITE}; urgency=medium

          * The test archive's stand-in.

         -- the sieve authors <sieve@example.invalid>  {DATE}
        """))
    run("dpkg-source", "-b", "mruby-3.3.0", cwd=work, env={**os.environ, "SOURCE_DATE_EPOCH": EPOCH})
    pool.mkdir(parents=True)
    for name in ("mruby_3.3.0-1.dsc", "mruby_3.3.0.orig.tar.gz", "mruby_3.3.0-1.debian.tar.xz"):
        shutil.copy(work / name, pool / name)


def release(dists):
    lines = [f"Origin: sieve test", f"Label: sieve test", f"Suite: {SUITE}",
             f"Codename: {SUITE}", f"Date: {DATE}", "Architectures: amd64",
             "Components: main", "Description: the sieve tests' stand-in archive"]
    for field, algorithm in (("MD5Sum", hashlib.md5), ("SHA256", hashlib.sha256)):
        lines.append(f"{field}:")
        data = (dists / "main/source/Sources").read_bytes()
        lines.append(f" {algorithm(data).hexdigest()} {len(data)} main/source/Sources")
    return "\n".join(lines) + "\n"


def main():
    if ARCHIVE.exists():
        shutil.rmtree(ARCHIVE)
    with tempfile.TemporaryDirectory() as scratch:
        work = pathlib.Path(scratch)
        source_package(work / "build", ARCHIVE / POOL)
        dists = ARCHIVE / "dists" / SUITE
        (dists / "main/source").mkdir(parents=True)
        sources = subprocess.run(["dpkg-scansources", "pool"], cwd=ARCHIVE, check=True,
                                 capture_output=True, text=True).stdout
        (dists / "main/source/Sources").write_text(sources)
        (work / "Release").write_text(release(dists))
        home = work / "gnupg"
        home.mkdir(mode=0o700)
        gpg = ["gpg", "--homedir", str(home), "--batch", "--quiet", "--faked-system-time", GPG_TIME]
        run(*gpg, "--passphrase", "", "--quick-generate-key",
            "sieve test archive <test-archive@sieve.invalid>", "ed25519", "sign", "never")
        run(*gpg, "--digest-algo", "SHA512", "--output", str(dists / "InRelease"),
            "--clearsign", str(work / "Release"))
        run(*gpg, "--armor", "--output", str(KEY), "--yes", "--export")
        run("gpgconf", "--homedir", str(home), "--kill", "all")


if __name__ == "__main__":
    main()
