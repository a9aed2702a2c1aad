#!/usr/bin/env python3
"""The README's set-up on freshly installed minimal Debian systems.

A base system of each suite (debootstrap --variant=minbase, from this
machine's own Debian mirror) is made in the background while other work
runs; then, inside it, a fresh clone of this repository under a path with a
blank, and as root with a clean environment, the steps of its suite (SUITES)
run. On a fresh machine set up by the scripts, configuring warns of nothing:
a warning there means a fallback, as when the tuned mruby could not be had.

    fresh_debian.py SUITE WORK    one suite alone, in WORK (as root)
"""

import contextlib
import dataclasses
import pathlib
import shutil
import subprocess
import sys
import time

from common import CONFIGURE_WARNING, REPO, STRICT, remove_tree
from silent_mirror import SilentMirror

# Where the clone lies inside, and the environment every command there gets.
INSIDE = "/root/sieve source"
CLEAN_ENV = ["HOME=/root", "TERM=dumb",
             "PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"]
# What FindMruby says when it makes up for Debian's libmruby-dev 4.0.0-1.
SUPPLIED_PRESYM = "lacks the generated mruby/presym/id.h"


@dataclasses.dataclass
class Suite:
    test: list  # the arguments of scripts/test
    variant: list = None  # a second scripts/test in a build of its own
    variant_says: str = None  # what configuring the variant must say
    # apt.conf.d files made inside before anything runs: facts of the CI
    # machine's mirror, not of a user's machine.
    apt_conf: dict = dataclasses.field(default_factory=dict)
    # Last, scripts/run twice with a mirror that says nothing.
    silent_mirror: bool = False


SUITES = {
    "bookworm": Suite(test=[]),
    "trixie": Suite(test=[], variant=["-DSIEVE_MRUBY_TUNED=OFF"], silent_mirror=True),
    # As debootstrap makes it: its sources name the suite sid, os-release
    # says forky. The system library is Debian's mruby 4.0.
    "sid": Suite(test=STRICT, variant=["-DSIEVE_MRUBY_TUNED=OFF", *STRICT],
                 variant_says=SUPPLIED_PRESYM,
                 apt_conf={"99ci-valid-until": (
                     "// This mirror serves testing's and unstable's indexes past their\n"
                     "// Valid-Until date.\n"
                     'Acquire::Check-Valid-Until "false";\n')}),
}


def describe(suite):
    """The commands run for SUITE, in short."""
    plan = SUITES[suite]
    tests = [" ".join(["scripts/test", *plan.test])]
    if plan.variant:
        tests.append(" ".join(["scripts/test", *plan.variant]))
    if plan.silent_mirror:
        tests.append("scripts/run twice with a silent mirror")
    return ", ".join(["--help", "scripts/run", "cmake --install build", "uninstall.cmake",
                      "the package with apt-get", *tests])


# Where the walks' lines and their commands' output go: standard error,
# or the file that ci.py gives while its own steps run beside them.
walk_output = None


def log_stream():
    return walk_output or sys.stderr


def say(suite, text):
    print(f"== fresh {suite}: {text}", file=log_stream(), flush=True)


class BaseSystem:
    """A minimal Debian of one suite, being made by debootstrap."""

    def __init__(self, suite, work, mirror):
        self.suite = suite
        self.root = pathlib.Path(work, suite)
        self.log = pathlib.Path(work, f"{suite}-debootstrap.log")
        remove_tree(self.root)
        self.root.parent.mkdir(parents=True, exist_ok=True)
        command = ["debootstrap", "--variant=minbase", suite, str(self.root), mirror]
        say(suite, f"{' '.join(command)} (log: {self.log})")
        self.began = time.time()
        with open(self.log, "wb") as log:
            self.process = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT)

    def wait(self):
        """The root of the base system once it is made; raises if it failed."""
        status = self.process.wait()
        if status:
            log_stream().write("".join(self.log.read_text(errors="replace").splitlines(True)[-20:]))
            raise RuntimeError(f"debootstrap of {self.suite} failed (status {status})")
        # Its last line was written when it ended, perhaps long before.
        took = self.log.stat().st_mtime - self.began
        say(self.suite, f"base system made in {took:.0f} s")
        # A fact of CI's systems, not of a user's: they never outlive the
        # run, and dpkg's sync of every file it unpacks waits minutes on a
        # disk that the builds beside them keep busy (valgrind's alone).
        (self.root / "etc/dpkg/dpkg.cfg.d/99ci-unsafe-io").write_text("force-unsafe-io\n")
        return self.root


class Chroot(contextlib.AbstractContextManager):
    """The base system with its own /proc, /sys and /dev mounted; on exit,
    every mount is undone and the tree removed."""

    def __init__(self, root):
        self.root = pathlib.Path(root)
        self.mounted = []

    def mount(self, point, *arguments):
        path = self.root / point
        path.mkdir(parents=True, exist_ok=True)
        subprocess.run(["mount", *arguments, str(path)], check=True)
        self.mounted.append(path)

    def __enter__(self):
        try:
            self.mount("proc", "-t", "proc", "proc")
            self.mount("sys", "-t", "sysfs", "-o", "ro", "sysfs")
            # A /dev of its own, with the nodes a program expects: the host's
            # stays out of reach of everything that runs inside.
            self.mount("dev", "-t", "tmpfs", "-o", "mode=0755,nosuid", "tmpfs")
            dev = self.root / "dev"
            for name, major, minor in [("null", 1, 3), ("zero", 1, 5), ("full", 1, 7),
                                       ("random", 1, 8), ("urandom", 1, 9), ("tty", 5, 0)]:
                subprocess.run(["mknod", "-m", "0666", str(dev / name), "c", str(major), str(minor)],
                               check=True)
            for name, target in [("fd", "/proc/self/fd"), ("stdin", "/proc/self/fd/0"),
                                 ("stdout", "/proc/self/fd/1"), ("stderr", "/proc/self/fd/2"),
                                 ("ptmx", "pts/ptmx")]:
                (dev / name).symlink_to(target)
            self.mount("dev/pts", "-t", "devpts", "-o", "newinstance,ptmxmode=0666,mode=0620", "devpts")
            self.mount("dev/shm", "-t", "tmpfs", "-o", "mode=1777,nosuid,nodev", "tmpfs")
        except BaseException:
            self.__exit__(*sys.exc_info())
            raise
        return self

    def __exit__(self, *_):
        for path in reversed(self.mounted):
            if subprocess.run(["umount", str(path)], check=False).returncode:
                subprocess.run(["umount", "-l", str(path)], check=False)
        still = [path for path in self.mounted
                 if subprocess.run(["mountpoint", "-q", str(path)], check=False).returncode == 0]
        if still:
            print(f"{still[0]} is still mounted; leaving {self.root} in place", file=log_stream())
            return
        remove_tree(self.root)

    def run(self, command, stdout=None, cwd=INSIDE):
        """Runs COMMAND (a list) in the clone (or CWD); its output goes to
        standard error and is returned, except standard output when STDOUT
        (a path on this side) is given. Returns (status, output)."""
        argv = ["chroot", str(self.root), "/usr/bin/env", "-i", *CLEAN_ENV,
                "/bin/sh", "-c", 'cd "$0" && exec "$@"', cwd, *command]
        with contextlib.ExitStack() as stack:
            out = stack.enter_context(open(stdout, "wb")) if stdout else subprocess.PIPE
            process = stack.enter_context(subprocess.Popen(
                argv, stdout=out, stderr=subprocess.PIPE if stdout else subprocess.STDOUT))
            stream = process.stderr if stdout else process.stdout
            output = []
            for line in stream:
                log_stream().buffer.write(line)
                log_stream().buffer.flush()
                output.append(line)
        return process.returncode, b"".join(output).decode(errors="replace")


def check(chroot, command, stdout=None, says=None):
    """Runs COMMAND; the reason it failed, or None."""
    status, output = chroot.run(command, stdout)
    if status:
        return f"status {status}"
    if CONFIGURE_WARNING.search(output):
        return "configuring warned (above)"
    if says and says not in output:
        return f"configuring did not say '{says}'"
    return None


def prints_the_line(output, line_file):
    """The reason OUTPUT does not hold the build's line alone, or None."""
    if not line_file.is_file():
        return f"no {line_file.name} in the build"
    got, want = output.read_bytes(), line_file.read_bytes()
    return None if got == want else f"printed {got[:200]!r}, not {want!r}"


def says_usage(chroot, command, root, build):
    """The reason COMMAND --help did not print its usage and do nothing
    else (install, configure), or None."""
    status, output = chroot.run([command, "--help"])
    if status:
        return f"status {status}"
    if not output.startswith("Usage:") or "BUILD_DIR" not in output:
        return "printed no usage"
    if (root / "usr/bin/cmake").exists() or build.exists():
        return "installed or configured"
    return None


@contextlib.contextmanager
def silent_sources(root, suite, uri):
    """The base system's apt sources name URI alone for SUITE, and are
    restored."""
    sources = root / "etc/apt/sources.list"
    parts = root / "etc/apt/sources.list.d"
    aside = root / "etc/apt/sources.list.d.ci-aside"
    text = sources.read_text() if sources.exists() else None
    parts.rename(aside)
    parts.mkdir()
    sources.write_text(f"deb {uri} {suite} main\n")
    try:
        yield
    finally:
        remove_tree(parts)
        aside.rename(parts)
        if text is None:
            sources.unlink()
        else:
            sources.write_text(text)


def walk(suite, root):
    """The steps of SUITE in the base system at ROOT (which is removed
    afterwards). Returns the names of the steps that failed."""
    plan = SUITES[suite]
    # The machine's own name service, as a new installation would have it.
    resolv = root / "etc/resolv.conf"
    resolv.unlink(missing_ok=True)
    shutil.copy("/etc/resolv.conf", resolv)
    for name, text in plan.apt_conf.items():
        (root / "etc/apt/apt.conf.d" / name).write_text(text)
    # The committed state of this repository, as a user would clone it.
    clone = root / INSIDE.lstrip("/")
    subprocess.run(["git", "clone", "--quiet", "--no-hardlinks", str(REPO), str(clone)], check=True)
    build = clone / "build"
    output = root / "root"
    failed = []

    def step(name, *checks):
        began = time.monotonic()
        say(suite, name)
        why = None
        for run in checks:
            why = run()
            if why:
                break
        say(suite, f"{name}: {'FAILED, ' + why if why else 'done'} in {time.monotonic() - began:.0f} s")
        if why:
            failed.append(f"{name}: {why}")

    with Chroot(root) as chroot:
        # Before anything is installed: they say what they take, and do
        # nothing else.
        step("scripts/run --help, scripts/test --help",
             lambda: says_usage(chroot, "scripts/run", root, build),
             lambda: says_usage(chroot, "scripts/test", root, build))
        step("scripts/run",
             lambda: check(chroot, ["scripts/run"], stdout=output / "line.txt"),
             lambda: prints_the_line(output / "line.txt", build / "sieve-line.txt"))
        step("cmake --install build",
             lambda: check(chroot, ["cmake", "--install", "build"]),
             lambda: None if (root / "usr/local/share/man/man1/sieve.1.gz").is_file()
             else "no man page installed",
             lambda: check(chroot, ["/usr/local/bin/sieve"], stdout=output / "installed.txt"),
             lambda: prints_the_line(output / "installed.txt", build / "sieve-line.txt"))
        # As the README has it: what `cmake --install` put there goes, and
        # the package installs and goes with apt-get.
        def debs():
            return sorted(build.glob("sieve_*.deb"))

        step("cmake -P build/uninstall.cmake, then the package with apt-get",
             lambda: check(chroot, ["cmake", "-P", "build/uninstall.cmake"]),
             lambda: next((f"{path} left" for path in ["usr/local/bin/sieve", "usr/local/share/doc/sieve"]
                           if (root / path).exists()), None),
             lambda: check(chroot, ["cmake", "--build", "build", "--target", "package"]),
             lambda: None if len(debs()) == 1 else f"made {len(debs())} .deb files in build/",
             lambda: check(chroot, ["env", "DEBIAN_FRONTEND=noninteractive", "apt-get", "install",
                                    "-y", "-qq", f"./build/{debs()[0].name}"]),
             lambda: check(chroot, ["/usr/bin/sieve"], stdout=output / "packaged.txt"),
             lambda: prints_the_line(output / "packaged.txt", build / "sieve-line.txt"),
             lambda: check(chroot, ["apt-get", "remove", "-y", "-qq", "sieve"]),
             lambda: "apt-get remove left /usr/bin/sieve" if (root / "usr/bin/sieve").exists() else None)
        step(" ".join(["scripts/test", *plan.test]),
             lambda: check(chroot, ["scripts/test", *plan.test]))
        if plan.variant:
            step(" ".join(["scripts/test", *plan.variant]),
                 lambda: check(chroot, ["env", "BUILD_DIR=build/variant", "scripts/test", *plan.variant],
                               says=plan.variant_says))
        if plan.silent_mirror:
            with SilentMirror() as mirror, silent_sources(root, suite, mirror.uri):
                step("scripts/run twice with a silent mirror",
                     lambda: silent_run(chroot, build / "silent", output, says="could not be fetched"),
                     lambda: silent_run(chroot, build / "silent", output, says="not fetched again",
                                        fetches=False))
    return failed


def silent_run(chroot, build, output, says, fetches=True):
    """scripts/run in BUILD (inside the clone) while the mirror says
    nothing: the reason it did not print the line on the system library,
    saying SAYS, and trying the fetch only if FETCHES; or None."""
    began = time.monotonic()
    status, said = chroot.run(["env", f"BUILD_DIR=build/{build.name}", "scripts/run"],
                              stdout=output / "silent.txt")
    say("silent mirror", f"scripts/run took {time.monotonic() - began:.0f} s")
    said = " ".join(said.split())  # CMake wraps its warnings
    if status:
        return f"status {status}"
    if says not in said:
        return f"configuring did not say '{says}'"
    if ("Fetching mruby" in said) != fetches:
        return "it fetched again" if not fetches else "it did not try the fetch"
    return prints_the_line(output / "silent.txt", build / "sieve-line.txt")


def main(argv):
    if len(argv) != 3 or argv[1] not in SUITES:
        sys.exit(f"usage: {argv[0]} {{{','.join(SUITES)}}} WORK")
    suite, work = argv[1], pathlib.Path(argv[2]).resolve()
    mirror = subprocess.run([str(REPO / "scripts/debian-mirror")], capture_output=True,
                            text=True, check=True).stdout.split()[0]
    failed = walk(suite, BaseSystem(suite, work, mirror).wait())
    for name in failed:
        say(suite, f"FAILED: {name}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main(sys.argv)
