"""mruby/check-series and mruby/refresh-patches on a small release folder of
their own: the faults the check must find, and a patch written in the
scratch repository coming back as a file, header and all, in its place in
the series.

    python3 series_tools_test.py MRUBY_DIR
"""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

TOOLS = None

HEADER = """\
Description: {name} in a line
 What goes wrong without it.
Author: the sieve authors
Forwarded: no
Last-Update: 2027-01-02
"""


def patch_text(name, path, old, new, header=None):
    head = HEADER.format(name=name) if header is None else header
    return (f"{head}---\n--- a/{path}\n+++ b/{path}\n@@ -1 +1 @@\n-{old}\n+{new}\n")


def series_text(fixes, speed):
    return "\n".join(["# fixes", *fixes, "", "# speed", *speed, ""])


class Release:
    """A project tree with the tools and a release folder 9.9/, and a
    source for it to patch."""

    def __init__(self, root):
        self.root = root
        (root / "mruby").mkdir()
        for tool in ("check-series", "refresh-patches", "patch_series.py"):
            shutil.copy2(TOOLS / tool, root / "mruby" / tool)
        self.folder = root / "mruby" / "9.9"
        self.folder.mkdir()
        (self.folder / "pin").write_text("Suite: x\nVersion: 9.9\nTested-Revision: 9.9-1\n"
                                         "Tested-Dsc-Sha256: 0\n")
        self.source = root / "source"
        self.source.mkdir()
        (self.source / "a.c").write_text("one\n")
        (self.source / "b.c").write_text("two\n")

    def write(self, files):
        for name, text in files.items():
            (self.folder / name).write_text(text)

    def tool(self, name, *words):
        return subprocess.run([sys.executable, "-B", self.root / "mruby" / name, *map(str, words)],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


GOOD = {
    "series": series_text(["fix-a.patch"], ["speed-b.patch"]),
    "fix-a.patch": patch_text("fix-a", "a.c", "one", "ONE"),
    "speed-b.patch": patch_text("speed-b", "b.c", "two", "TWO"),
}

# (what is wrong, the folder's files over GOOD's, a word of each fault said)
FAULTS = [
    ("a patch file the series does not name", {"stray.patch": patch_text("stray", "a.c", "x", "y")},
     ["stray.patch is not in the series"]),
    ("an entry without its file, and one named twice",
     {"series": series_text(["fix-a.patch", "fix-a.patch", "gone.patch"], ["speed-b.patch"])},
     ["names fix-a.patch 2 times", "names gone.patch"]),
    ("a header without Author or Origin, nor a status",
     {"fix-a.patch": patch_text("fix-a", "a.c", "one", "ONE",
                                "Description: d\nLast-Update: 2027-01-02\n")},
     ["no Author or Origin", "no Forwarded or Applied-Upstream or Bug"]),
    ("a Last-Update that is not a date",
     {"fix-a.patch": patch_text("fix-a", "a.c", "one", "ONE",
                                HEADER.format(name="f").replace("2027-01-02", "yesterday"))},
     ["is not a date"]),
    ("the generated parser in a diff",
     {"fix-a.patch": patch_text("fix-a", "mrbgems/mruby-compiler/core/y.tab.c", "one", "ONE")},
     ["y.tab.c, which the build generates"]),
]


class CheckSeries(unittest.TestCase):
    def setUp(self):
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="sieve-series-test."))
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)

    def test_a_sound_folder_passes(self):
        release = Release(self.root)
        release.write(GOOD)
        result = release.tool("check-series")
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_each_fault_is_found(self):
        for what, files, said in FAULTS:
            with self.subTest(what):
                root = self.root / str(FAULTS.index((what, files, said)))
                root.mkdir()
                release = Release(root)
                release.write({**GOOD, **files})
                result = release.tool("check-series")
                self.assertEqual(result.returncode, 1, result.stderr)
                for words in said:
                    self.assertIn(words, result.stderr)


@unittest.skipUnless(shutil.which("git") and shutil.which("patch"),
                     "refresh-patches needs git and patch, which a user's build does not install")
class RefreshPatches(unittest.TestCase):
    def test_a_fix_written_in_the_scratch_repository_joins_the_fixes(self):
        root = pathlib.Path(tempfile.mkdtemp(prefix="sieve-refresh-test."))
        self.addCleanup(shutil.rmtree, root, ignore_errors=True)
        release = Release(root)
        release.write(GOOD)
        kept = release.tool("refresh-patches", "--keep", release.source)
        self.assertEqual(kept.returncode, 0, kept.stderr)
        scratch = pathlib.Path(kept.stderr.rsplit("scratch repository is ", 1)[1].strip())
        self.addCleanup(shutil.rmtree, scratch.parent, ignore_errors=True)

        def git(*words):
            identity = ["-c", "user.name=t", "-c", "user.email=t@localhost", "-c", "commit.gpgsign=false"]
            return subprocess.run(["git", "-C", scratch, *identity, *words], check=True,
                                  stdout=subprocess.PIPE, text=True).stdout

        # The fix goes on the last fix's commit; the speed patch is replayed over it.
        speed, fix = git("rev-list", "HEAD", "-n", "2").split()
        self.assertIn("Description: fix-a in a line", git("log", "-1", "--format=%B", fix))
        git("checkout", "--quiet", "-b", "fix", fix)
        (scratch / "a.c").write_text("ONE\nthree\n")
        git("commit", "--quiet", "-a", "-m", "fix-c.patch\n\n" + HEADER.format(name="fix-c"))
        git("cherry-pick", speed)
        exported = release.tool("refresh-patches", "--export", scratch)
        self.assertEqual(exported.returncode, 0, exported.stderr)

        self.assertEqual((release.folder / "series").read_text(),
                         series_text(["fix-a.patch", "fix-c.patch"], ["speed-b.patch"]))
        written = (release.folder / "fix-c.patch").read_text()
        self.assertTrue(written.startswith(HEADER.format(name="fix-c") + "---\ndiff --git a/a.c b/a.c\n"),
                        written)
        # Its diff is the fix's own, over fix-a's change.
        self.assertIn(" ONE\n+three\n", written)
        self.assertIn("+TWO\n", (release.folder / "speed-b.patch").read_text())
        self.assertTrue((release.folder / "fix-a.patch").read_text().startswith(HEADER.format(name="fix-a")))
        self.assertEqual(release.tool("check-series").returncode, 0)


if __name__ == "__main__":
    TOOLS = pathlib.Path(sys.argv.pop(1)).resolve()
    os.environ.pop("BUILD_DIR", None)
    unittest.main()
