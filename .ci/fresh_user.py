#!/usr/bin/env python3
"""The README's two commands as a user first takes them on a fresh minimal
Debian 13: not root but with sudo, umask 077, clang as the compiler, which
scripts/run installs (the bare install has sudo alone, without its
recommends), in a checkout whose path holds a blank, a `$`, single quotes
and a non-ASCII letter, with no locale set. Before sudo is there,
scripts/run must stop at once with the command for root to run. Then
scripts/run must print the line
alone with the tuned mruby (configuring warns of nothing: no fallback);
`sudo cmake --install build` must install a sieve that runs, and leave the
build directory usable to the user; then scripts/test must pass, the
package test (modes under umask 077, the manifest rewritten) included.

Runs in a copy of the suite's base system, which is left for other steps.

    fresh_user.py WORK    (as root; makes the base system in WORK first)
"""

import pathlib
import subprocess
import sys
import time

import fresh_debian
from common import REPO, remove_tree

SUITE = "trixie"
STEP = f"{SUITE}-user"  # its name for ci.py
USER = "dev"
# (A double quote would stop CMake's own checks in a build directory inside.)
CHECKOUT = f"/home/{USER}/sieve $HOME 'quoted' é"
USER_ENV = [f"HOME=/home/{USER}", f"USER={USER}", f"LOGNAME={USER}"]


def describe():
    return ("no sudo, then sudo alone, umask 077, a checkout path with $ and quotes: "
            "scripts/run without sudo, CC=clang CXX=clang++ scripts/run, "
            "sudo cmake --install build, scripts/test")


class UserChroot(fresh_debian.Chroot):
    """Runs commands as USER, with umask 077, in the checkout."""

    def run(self, command, stdout=None, cwd=CHECKOUT):
        wrapped = ["setpriv", f"--reuid={USER}", f"--regid={USER}", "--init-groups",
                   "env", *USER_ENV, "/bin/sh", "-c", 'umask 077 && exec "$@"', "sh", *command]
        return super().run(wrapped, stdout, cwd=cwd)


def walk(base):
    """The steps in a copy of the base system at BASE. Returns the names of
    the steps that failed."""
    root = base.with_name(f"{base.name}-user")
    remove_tree(root)
    subprocess.run(["cp", "-a", str(base), str(root)], check=True)
    resolv = root / "etc/resolv.conf"
    resolv.unlink(missing_ok=True)
    subprocess.run(["cp", "/etc/resolv.conf", str(resolv)], check=True)
    clone = root / CHECKOUT.lstrip("/")
    build = clone / "build"
    failed = []

    def step(name, *checks):
        began = time.monotonic()
        fresh_debian.say(f"{SUITE} as {USER}", name)
        why = None
        for run in checks:
            why = run()
            if why:
                break
        outcome = f"FAILED, {why}" if why else "done"
        fresh_debian.say(f"{SUITE} as {USER}", f"{name}: {outcome} in {time.monotonic() - began:.0f} s")
        if why:
            failed.append(f"{name}: {why}")
        return not why

    def tuned():
        # build/mruby-X.Y/, X.Y the release's folder in mruby/
        if any(build.glob("mruby-*/out/lib/libmruby.a")):
            return None
        return "no tuned mruby (libmruby.a not built)"

    with UserChroot(root) as chroot:
        def as_root(*command):
            status, _ = fresh_debian.Chroot.run(chroot, list(command), cwd="/")
            return f"status {status} from {' '.join(command)}" if status else None

        if not step("a user, the checkout",
                    lambda: as_root("useradd", "--create-home", USER),
                    lambda: subprocess.run(["git", "clone", "--quiet", "--no-hardlinks",
                                            str(REPO), str(clone)]).returncode and
                    "git clone failed",
                    lambda: as_root("chown", "-R", f"{USER}:{USER}", f"/home/{USER}")):
            return failed

        def tells_root():
            status, said = chroot.run(["scripts/run"])
            if status != 1:
                return f"status {status}, not 1"
            if "apt-get update && apt-get install --no-install-recommends cmake" not in said:
                return "it did not print the command for root"
            return None

        step("scripts/run without sudo: the command for root", tells_root)
        if not step("bare install: sudo, for the user",
                    lambda: as_root("apt-get", "update", "-qq"),
                    lambda: as_root("env", "DEBIAN_FRONTEND=noninteractive", "apt-get", "install",
                                    "-y", "-qq", "--no-install-recommends", "sudo"),
                    lambda: as_root("sh", "-c", f"echo '{USER} ALL=(ALL) NOPASSWD: ALL' "
                                    f">/etc/sudoers.d/{USER}")):
            return failed
        output = root / "home" / USER
        step("CC=clang CXX=clang++ scripts/run",
             lambda: fresh_debian.check(chroot, ["env", "CC=clang", "CXX=clang++", "scripts/run"],
                                        stdout=output / "line.txt"),
             lambda: fresh_debian.prints_the_line(output / "line.txt", build / "sieve-line.txt"),
             tuned)
        step("sudo cmake --install build",
             lambda: fresh_debian.check(chroot, ["sudo", "cmake", "--install", "build"]),
             lambda: fresh_debian.check(chroot, ["/usr/local/bin/sieve"],
                                        stdout=output / "installed.txt"),
             lambda: fresh_debian.prints_the_line(output / "installed.txt",
                                                  build / "sieve-line.txt"))
        step("scripts/test", lambda: fresh_debian.check(chroot, ["scripts/test"]))
    return failed


def main(argv):
    if len(argv) != 2:
        sys.exit(f"usage: {argv[0]} WORK")
    work = pathlib.Path(argv[1]).resolve()
    mirror = subprocess.run([str(REPO / "scripts/debian-mirror")], capture_output=True,
                            text=True, check=True).stdout.split()[0]
    base = fresh_debian.BaseSystem(SUITE, work, mirror).wait()
    failed = walk(base)
    remove_tree(base)
    for name in failed:
        fresh_debian.say(f"{SUITE} as {USER}", f"FAILED: {name}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main(sys.argv)
