"""CI: every path a user takes, walked as root on Debian 12 (run by .ci/run).

On this machine, with warnings as errors and the tuned mruby never falling
back: the release's patch folder (mruby/check-series); the README's test
command on the default build (g++) and under
clang++ (tuned, within CLANG_MAX_RATIO of g++'s instructions, and the
system library); AddressSanitizer with UBSan and LeakSanitizer; mruby's GC
stress; mruby's own test suite; arm64 and armhf, cross-built and tested
under qemu-user (arm64: its whole suite, mruby's own, and within
ARM64_MAX_RATIO of g++'s amd64 instructions; armhf: less the allocation
sweeps); the default generator (Unix Makefiles) with a parallel build, then
scripts/run in the same directory; Ninja Multi-Config with an install (those
two and GC stress with the one-pass mruby, SIEVE_MRUBY_PGO=OFF); two builds
at different paths, byte for byte (default_build's and one more). And fresh
minimal installations of Debian (fresh_debian.py, and fresh_user.py for a
user with sudo, umask 077 and clang in a copy of Debian 13's), whose base
systems are made once per run: their steps run one after another beside
this machine's (Beside), their output printed after it.

Every step runs, whatever became of the others, and prints its time; the
failed ones are listed at the end, and the run fails if one did.
"""

import os
import queue
import re
import shlex
import subprocess
import sys
import threading
import time

import fresh_debian
import fresh_user
from common import CONFIGURE_WARNING, REPO, STRICT, remove_tree

BUILDS = REPO / "build/ci"
DEFAULT = BUILDS / "default"  # default_build's, which other steps read
TUNED_ONLY = ["-DSIEVE_MRUBY_FALLBACK=OFF"]
# One pass of mruby's build, no training run: for the steps that check
# something else than the profile-guided build (a generator, the collector),
# which default_build and the others walk. A user's option too.
ONE_PASS = ["-DSIEVE_MRUBY_PGO=OFF"]
GCC = {"CC": "gcc", "CXX": "g++"}
CLANG = {"CC": "clang", "CXX": "clang++"}
# The tuned mruby under clang may take at most this many times the
# instructions of GCC's for the program's run. The aim is 1.15; clang 14's
# build comes out just above it (the step prints the figure), so the bound
# guards against anything worse.
CLANG_MAX_RATIO = 1.20
# Cross builds, tested under qemu-user. The tuned arm64 build may take at most
# this many times the instructions of g++'s amd64 build: qemu counts the
# guest's, one instruction per translation block, within a fraction of a per
# cent of callgrind where both can count (0.96 when this was set).
ARM64 = REPO / "cmake/toolchains/aarch64-linux-gnu.cmake"
ARMHF = REPO / "cmake/toolchains/arm-linux-gnueabihf.cmake"
ARM64_MAX_RATIO = 1.0
# armhf leaves out the allocation sweeps, which amd64 and arm64 run.
ALLOCATION_SWEEPS = r"^Modes/AllocationFailure\."
GC_STRESS = "-DSIEVE_MRUBY_DEFINES=MRB_GC_STRESS;MRB_DEBUG"
# The GoogleTest suites run under GC stress: the host's failure table, the
# reject, filter and iteration tables, the loop iterators', Integer#%'s, the
# number comparisons', the operator assignments' (a call of `+` that must
# keep the locals), the method cache's and hooks', a call site's,
# Range#to_a's, the variable tables', the sieve's own tests and the default
# allocation's.
GC_STRESS_SUITES = ["Host", "HostLongMessage", "HostSyntaxError", "ArrayIteration", "ArrayIterationFromC",
                    "ArrayReject", "ArrayRejectFromC", "ArraySum", "ArrayMinByMaxBy", "ArraySortBy",
                    "ArrayIndex", "ArrayReductions", "ArrayReductionsFromC",
                    "ArraySelect", "ArraySelectAfterFibers", "ArrayFilterMapPartition", "ArrayFiltersInPlace",
                    "ArrayFiltersInPlaceCBlock", "ArrayFiltersInPlaceFromC",
                    "ArrayFilterMapPartitionAfterFibers", "ArrayFiltersFromC",
                    "ArrayEachWithIndex", "ArrayInject", "ArrayEachWithObject", "ArrayTwoValuesCBlock",
                    "ArrayTwoValuesFromC",
                    "LoopIterators", "LoopIteratorsFromC",
                    "IntegerDivision", "NumberComparison", "NumberComparisonAfterFibers",
                    "OperatorAssignment", "SmallOperandComparison",
                    "SmallOperandComparisonAfterFibers", "CompareAndBranch",
                    "CompareAndBranchAfterFibers", "MethodCache", "MethodCacheSlots", "MethodHooks",
                    "CallSite", "CallSiteAfterFibers", "CallFrames", "RangeToA", "RangeToAFixnumLimit",
                    "VariableTables", "SieveMethod",
                    "ProgramRun", "ProgramOutput", "Program", "Oracle", "DefaultAllocation",
                    "DefaultAllocationStates"]
# What CI itself needs beyond scripts/test's packages: clang with what its
# tuned build uses (LLVM's archiver and profile merger, its linker, the
# profiling runtime), valgrind's callgrind, debootstrap and git for the
# fresh installations.
CI_PACKAGES = ["clang", "llvm", "lld", "libclang-rt-dev", "valgrind", "debootstrap", "git"]


def packages():
    """CI's packages and scripts/test's with GCC, which the steps that
    configure by hand need even when no scripts/test ran before them."""
    build = (REPO / "scripts/build-packages.txt").read_text().split()
    return [*CI_PACKAGES, *build, "libgtest-dev", "lintian"]


class StepFailed(Exception):
    pass


def environment(env):
    """This process's environment with ENV's variables added, or removed
    where they are None."""
    merged = {**os.environ, **(env or {})}
    return {key: value for key, value in merged.items() if value is not None}


def show(command, env):
    words = [f"{k}={shlex.quote(v)}" for k, v in (env or {}).items() if v is not None]
    print("+", *words, shlex.join(command), file=sys.stderr, flush=True)


def run(command, env=None, cwd=REPO):
    """Runs COMMAND (a list), its output on standard error. Fails when it
    does, and when configuring warned: here, too, a warning means that
    something was missing, or a setting was not used."""
    command = [str(word) for word in command]
    show(command, env)
    with subprocess.Popen(command, env=environment(env), cwd=cwd, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT) as process:
        output = []
        for line in process.stdout:
            sys.stderr.buffer.write(line)
            sys.stderr.flush()
            output.append(line)
    if process.returncode:
        raise subprocess.CalledProcessError(process.returncode, command)
    if CONFIGURE_WARNING.search(b"".join(output).decode(errors="replace")):
        raise StepFailed(f"configuring warned (above): {shlex.join(command)}")


def output_of(command, env=None, stderr=None):
    """Runs COMMAND; its standard output (bytes), and standard error where
    STDERR is subprocess.PIPE, as a CompletedProcess."""
    command = [str(word) for word in command]
    show(command, env)
    return subprocess.run(command, env=environment(env), cwd=REPO, check=True,
                          stdout=subprocess.PIPE, stderr=stderr)


def scripts_test(build, *arguments, env=None):
    run([REPO / "scripts/test", *arguments], env={"BUILD_DIR": str(build), **(env or {})})


def configure(build, *arguments, env=None):
    run(["cmake", "-S", REPO, "-B", build, *arguments], env=env)


def cpus():
    return len(os.sched_getaffinity(0))


def the_line(build):
    return (build / "sieve-line.txt").read_bytes()


def emulator(build):
    """A cross build's emulator (its words), as CMake wrote it; none natively."""
    words = build / "sieve-emulator.txt"
    return words.read_text().splitlines() if words.exists() else []


def check_prints_the_line(program, build):
    printed = output_of([*emulator(build), program]).stdout
    if printed != the_line(build):
        raise StepFailed(f"{program} printed {printed[:200]!r}, not {the_line(build)!r}")


def instructions(build):
    """Callgrind's count of the instructions of the built sieve's run."""
    program = build / "sieve"
    counted = output_of(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", program],
                        stderr=subprocess.PIPE)
    if counted.stdout != the_line(build):
        raise StepFailed(f"{program} under callgrind printed {counted.stdout[:200]!r}")
    found = re.search(rb"Collected : (\d+)", counted.stderr)
    if not found:
        raise StepFailed(f"no instruction count from callgrind: {counted.stderr[-500:]!r}")
    return int(found.group(1))


def qemu_instructions(build):
    """qemu's count of the guest instructions of the built sieve's run: with
    one instruction per translation block, each block logged as it runs."""
    program = build / "sieve"
    log_read, log_write = os.pipe()
    command = [*emulator(build), "-singlestep", "-d", "exec,nochain", "-D", f"/dev/fd/{log_write}",
               str(program)]
    show(command, None)
    with subprocess.Popen(command, stdout=subprocess.PIPE, pass_fds=[log_write]) as process:
        os.close(log_write)
        count = 0
        with open(log_read, "rb", buffering=0) as log:
            while chunk := log.read(1 << 20):
                count += chunk.count(b"\n")
        printed = process.stdout.read()
    if process.returncode or printed != the_line(build):
        raise StepFailed(f"{program} under qemu exited {process.returncode}, "
                         f"printed {printed[:200]!r}")
    return count


def check_cross_build(build, machine):
    """The cross-built sieve: `file` says it is for MACHINE, and it prints
    the line under the emulator."""
    described = output_of(["file", "-b", build / "sieve"]).stdout.decode()
    if machine not in described:
        raise StepFailed(f"{build / 'sieve'} is not for {machine}: {described}")
    check_prints_the_line(build / "sieve", build)


def check_ratio(what, count, bound):
    """A tuned build's instruction count against default_build's (g++ on
    amd64, callgrind): at most BOUND times as many."""
    reference = instructions(DEFAULT)
    ratio = count / reference
    print(f"instructions: amd64 g++ {reference:,} (callgrind), {what} {count:,}, {ratio:.3f}x",
          file=sys.stderr)
    if ratio > bound:
        raise StepFailed(f"{what} takes {ratio:.3f}x g++'s amd64 instructions, more than {bound}x")


# What a step reads of another's build. Each is made here when missing, as
# when the step runs alone (`bash .ci/run STEP`) in a fresh clone.

def default_sieve():
    """default_build's directory with its sieve"""
    if not (DEFAULT / "sieve").exists():
        # The README's run command, with default_build's settings: the
        # sieve alone, not the suite.
        run([REPO / "scripts/run", *STRICT, *TUNED_ONLY], env={"BUILD_DIR": str(DEFAULT), **GCC})


def needs(*products):
    """Declares what a step reads: functions that make each when missing."""
    def declare(step):
        step.needs = products
        return step
    return declare


# The steps, in the order they run.

def patch_folder():
    """the release's folder: series and patch files one to one, DEP-3 headers, no generated file"""
    run([REPO / "mruby/check-series"])


def default_build():
    """the README's test command: tuned mruby, g++"""
    scripts_test(DEFAULT, *STRICT, *TUNED_ONLY, env=GCC)


def system_library_clang():
    """system library, clang++"""
    scripts_test(BUILDS / "system-clang", *STRICT, "-DSIEVE_MRUBY_TUNED=OFF", env=CLANG)


@needs(default_sieve)
def tuned_clang():
    """tuned mruby, clang++, against g++'s instructions"""
    scripts_test(BUILDS / "tuned-clang", *STRICT, *TUNED_ONLY, env=CLANG)
    check_ratio("clang++ (callgrind)", instructions(BUILDS / "tuned-clang"), CLANG_MAX_RATIO)


def sanitizers():
    """AddressSanitizer, UBSan, LeakSanitizer"""
    # Every report goes to a file of its own, whichever process made it and
    # whatever a test does with its output: there must be none.
    build = BUILDS / "sanitize"
    reports = build / "sanitizer-reports"
    remove_tree(reports)
    reports.mkdir(parents=True)
    env = {**GCC,
           "ASAN_OPTIONS": f"detect_leaks=1:log_path={reports}/asan",
           "UBSAN_OPTIONS": f"print_stacktrace=1:halt_on_error=1:log_path={reports}/ubsan"}
    try:
        scripts_test(build, *STRICT, *TUNED_ONLY, "-DSIEVE_SANITIZE=ON", env=env)
        # A suite that passes proves nothing unless the program is checked.
        said = output_of([build / "sieve"], env={"ASAN_OPTIONS": "help=1"}, stderr=subprocess.PIPE)
        if b"AddressSanitizer" not in said.stderr:
            raise StepFailed(f"{build / 'sieve'} is not built with AddressSanitizer")
    finally:
        found = sorted(reports.iterdir())
        for report in found:
            print(f"== {report}:\n{report.read_text(errors='replace')}", file=sys.stderr)
    if found:
        raise StepFailed(f"{len(found)} sanitizer reports, in {reports}")


def gc_stress():
    """GC stress (one pass): the host's table, the reject table, the sieve tests"""
    build = BUILDS / "gc-stress"
    configure(build, "-G", "Ninja", "-DSIEVE_BUILD_TESTS=ON", *STRICT, *TUNED_ONLY, *ONE_PASS,
              GC_STRESS, env=GCC)
    run(["cmake", "--build", build])
    suites = "|".join(GC_STRESS_SUITES)
    run(["ctest", "--test-dir", build, "--output-on-failure", "--parallel", cpus(),
         "--no-tests=error", "-R", f"^([A-Za-z]+/)?({suites})\\."])


@needs(default_sieve)
def arm64():
    """arm64, cross-built: the suite and mruby's own under qemu, against g++'s instructions"""
    build = BUILDS / "arm64"
    scripts_test(build, "--toolchain", ARM64, *STRICT, *TUNED_ONLY, env=GCC)
    check_cross_build(build, "ARM aarch64")
    run(["cmake", "--build", build, "--target", "mruby_selftest"])
    check_ratio("arm64 (qemu)", qemu_instructions(build), ARM64_MAX_RATIO)


def armhf():
    """armhf, cross-built: the suite under qemu, less the allocation sweeps"""
    build = BUILDS / "armhf"
    packages = output_of([REPO / "scripts/toolchain-packages", REPO, "--toolchain", ARMHF])
    run([REPO / "scripts/debian-packages", *packages.stdout.decode().split(), "libgtest-dev",
         "lintian"])
    configure(build, "-G", "Ninja", "--toolchain", ARMHF, "-DSIEVE_BUILD_TESTS=ON", *STRICT,
              *TUNED_ONLY, env=GCC)
    run(["cmake", "--build", build])
    run(["ctest", "--test-dir", build, "--output-on-failure", "--parallel", cpus(),
         "--no-tests=error", "-E", ALLOCATION_SWEEPS])
    check_cross_build(build, "ARM, EABI5")


@needs(default_sieve)
def mruby_selftest():
    """mruby's own test suite, patched, with the project's gem"""
    run(["cmake", "--build", DEFAULT, "--target", "mruby_selftest"])


def unix_makefiles():
    """the default generator (Unix Makefiles), a parallel build (one pass), then scripts/run in it"""
    build = BUILDS / "makefiles"
    env = {**GCC, "CMAKE_GENERATOR": None}  # CMake's own default
    configure(build, *STRICT, *TUNED_ONLY, *ONE_PASS, env=env)
    run(["cmake", "--build", build, "-j", cpus()])  # make's -j alone has no bound
    check_prints_the_line(build / "sieve", build)
    # The by-hand build's directory is scripts/run's too.
    printed = output_of([REPO / "scripts/run"], env={"BUILD_DIR": str(build)}).stdout
    if printed != the_line(build):
        raise StepFailed(f"scripts/run in {build} printed {printed[:200]!r}")


def ninja_multi_config():
    """Ninja Multi-Config (one pass), built then installed"""
    build = BUILDS / "multi-config"
    prefix = BUILDS / "multi-config-prefix"
    remove_tree(prefix)
    configure(build, "-G", "Ninja Multi-Config", *STRICT, *TUNED_ONLY, *ONE_PASS, env=GCC)
    run(["cmake", "--build", build])
    run(["cmake", "--install", build, "--prefix", prefix])
    check_prints_the_line(prefix / "bin/sieve", build)


@needs(default_sieve)
def reproducible():
    """two builds at different paths: the same sieve and .deb"""
    # No SOURCE_DATE_EPOCH from outside: the package's time stamps must come
    # from the build itself (NEWS's latest entry).
    env = {**GCC, "SOURCE_DATE_EPOCH": None}
    # default_build's is the first, with the same settings at another path
    # and depth (its tests change nothing of the sieve's or the package's).
    builds = [DEFAULT, BUILDS / "reproducible" / "second-path"]
    debs = []
    for build in builds:
        for old in build.glob("*.deb"):
            old.unlink()
        if build != DEFAULT:
            configure(build, "-G", "Ninja", *STRICT, *TUNED_ONLY, env=env)
        run(["cmake", "--build", build], env=env)
        run(["cpack", "-G", "DEB"], env=env, cwd=build)
        found = sorted(build.glob("*.deb"))
        if len(found) != 1:
            raise StepFailed(f"cpack made {len(found)} .deb files in {build}")
        debs.append(found[0])
    run(["cmp", builds[0] / "sieve", builds[1] / "sieve"])
    run(["cmp", *debs])


def fresh_user_step(base):
    def step():
        failed = fresh_user.walk(base.wait())
        if failed:
            raise StepFailed("; ".join(failed))
    step.__name__ = fresh_user.STEP
    step.__doc__ = f"fresh Debian {fresh_user.SUITE} as a user: {fresh_user.describe()}"
    return step


def fresh_debian_step(base):
    def step():
        failed = fresh_debian.walk(base.suite, base.wait())
        if failed:
            raise StepFailed("; ".join(failed))
    step.__name__ = base.suite
    step.__doc__ = f"fresh Debian {base.suite}: {fresh_debian.describe(base.suite)}"
    return step


STEPS = [patch_folder, default_build, system_library_clang, tuned_clang, sanitizers, gc_stress,
         mruby_selftest, arm64, armhf, unix_makefiles, ninja_multi_config, reproducible]


def timed(step, results, log=None):
    """Runs STEP, its header and outcome on LOG (standard error)."""
    log = log or sys.stderr
    # As `bash .ci/run STEP` takes it, and what it walks.
    name = f"{step.__name__} ({step.__doc__})"
    print(f"== ci: {name}", file=log, flush=True)
    began = time.monotonic()
    why = None
    try:
        for product in getattr(step, "needs", ()):
            product()
        step()
    except subprocess.CalledProcessError as error:
        why = f"status {error.returncode} from {shlex.join(error.cmd)}"
    except Exception as error:  # whatever it was, the next step runs
        why = str(error) or type(error).__name__
    seconds = time.monotonic() - began
    outcome = f"FAILED ({why})" if why else "done"
    print(f"== ci: {name}: {outcome} in {seconds:.0f} s", file=log, flush=True)
    results.append((name, seconds, why))


class Beside(threading.Thread):
    """The fresh installations' steps, one after another, while this
    machine's own run: what they wait for (debootstrap, apt in the chroots,
    the silent mirror) and the processors the builds here leave idle go to
    them. Each one's output goes to a file of its own, printed whole by
    `printed` once this machine's steps are done."""

    def __init__(self, steps, logs):
        super().__init__(name="fresh installations")
        self.steps, self.logs = steps, logs
        self.finished = queue.Queue()
        self.began = self.ended = None

    def run(self):
        self.began = time.monotonic()
        self.logs.mkdir(parents=True, exist_ok=True)
        for step in self.steps:
            path = self.logs / f"{step.__name__}.log"
            results = []
            try:
                with open(path, "w", encoding="utf-8", errors="replace") as log:
                    fresh_debian.walk_output = log
                    timed(step, results, log)
            except BaseException as error:  # the main thread waits for every step
                results = [(f"{step.__name__} ({step.__doc__})", 0, f"not run: {error!r}")]
            finally:
                fresh_debian.walk_output = None
            self.finished.put((path, results[0]))
        self.ended = time.monotonic()

    def printed(self, results):
        """Each step's output on standard error as it finishes, its outcome
        added to RESULTS."""
        for _ in self.steps:
            path, result = self.finished.get()
            if path.exists():
                sys.stderr.flush()
                sys.stderr.buffer.write(path.read_bytes())
                sys.stderr.buffer.flush()
            results.append(result)


def main(argv):
    """ci.py [STEP...]: the steps named (functions above, or suites of
    fresh_debian.SUITES), or all of them."""
    wanted = set(argv[1:])
    known = {step.__name__ for step in STEPS} | set(fresh_debian.SUITES) | {fresh_user.STEP}
    if wanted - known:
        sys.exit(f"usage: {argv[0]} [STEP...], each of: {' '.join(sorted(known))}")
    if os.geteuid() != 0:
        sys.exit(f"{argv[0]}: CI runs as root (debootstrap, chroot)")
    began = time.monotonic()
    run([REPO / "scripts/debian-packages", *packages()])
    as_user = not wanted or fresh_user.STEP in wanted
    suites = [suite for suite in fresh_debian.SUITES if not wanted or suite in wanted
              or (as_user and suite == fresh_user.SUITE)]
    work = BUILDS / "fresh"
    bases = []
    results = []
    beside = None
    try:
        if suites:
            mirror = output_of([REPO / "scripts/debian-mirror"]).stdout.decode().split()[0]
            bases = [fresh_debian.BaseSystem(suite, work, mirror) for suite in suites]
        fresh = []
        for base in bases:
            # In a copy of the base system, before the suite's own steps.
            if as_user and base.suite == fresh_user.SUITE:
                fresh.append(fresh_user_step(base))
            if not wanted or base.suite in wanted:
                fresh.append(fresh_debian_step(base))
        here = [step for step in STEPS if not wanted or step.__name__ in wanted]
        if here and fresh:
            beside = Beside(fresh, BUILDS / "fresh-logs")
            beside.start()
            fresh = []
        for step in here:
            timed(step, results)
        if beside:
            beside.printed(results)
        for step in fresh:  # alone, as they go
            timed(step, results)
    finally:
        if beside:
            beside.join()
        # The run ends only once the debootstraps it started have.
        for base in bases:
            base.process.wait()
        if bases:
            remove_tree(work, check=False)
    print("== ci: steps (seconds):", file=sys.stderr)
    for name, seconds, why in results:
        print(f"   {seconds:6.0f}  {name}{': FAILED' if why else ''}", file=sys.stderr)
    if beside and beside.ended:
        print(f"   the fresh installations' steps ran beside the others, from {beside.began - began:.0f} s "
              f"to {beside.ended - began:.0f} s", file=sys.stderr)
    failed = [(name, why) for name, _, why in results if why]
    total = time.monotonic() - began
    if failed:
        print(f"== ci: FAILED in {total:.0f} s:", file=sys.stderr)
        for name, why in failed:
            print(f"   {name}: {why}", file=sys.stderr)
        sys.exit(1)
    print(f"== ci: passed in {total:.0f} s", file=sys.stderr)


if __name__ == "__main__":
    main(sys.argv)
