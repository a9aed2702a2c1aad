"""The mruby release the tuned build is made from, read from its folder
mruby/X.Y/ (the one folder there with a `series`): its pin (`pin`, Debian
control-style fields) and its patches in the order of `series`, by section.
Everything else learns the release from here: CMake through `cmake OUT`,
which writes the release as CMake variables, and bench/run and
mruby/check-prefixes through the functions, with the project's files copied
with the series cut after any one patch.

    patch_series.py cmake OUT     the release as CMake set() commands
"""
import shutil
import subprocess
import sys
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent
SECTIONS = ("fixes", "speed", "cross self-test")
PIN_FIELDS = ("Suite", "Version", "Tested-Revision", "Tested-Dsc-Sha256")


def release_dir(source=SOURCE):
    folders = sorted(path.parent for path in (source / "mruby").glob("*/series"))
    if len(folders) != 1:
        raise SystemExit(f"patch_series: one mruby/X.Y/series wanted, found {len(folders)}")
    return folders[0]


def pin(folder=None):
    """The pin's fields, each of PIN_FIELDS."""
    folder = folder or release_dir()
    fields = {}
    for line in (folder / "pin").read_text().splitlines():
        if line and not line.startswith("#"):
            name, _, value = line.partition(":")
            fields[name.strip()] = value.strip()
    missing = [name for name in PIN_FIELDS if not fields.get(name)]
    if missing:
        raise SystemExit(f"patch_series: {folder / 'pin'} lacks {', '.join(missing)}")
    return fields


def sections(folder=None):
    """{section: [patch path, ...]} in the series' order; every section
    there, empty or not."""
    folder = folder or release_dir()
    found = {name: [] for name in SECTIONS}
    current = None
    for number, line in enumerate((folder / "series").read_text().splitlines(), 1):
        line = line.strip()
        if line.startswith("#"):
            head = line[1:].strip()
            if head in SECTIONS:
                current = head
            continue
        if not line:
            continue
        if current is None:
            raise SystemExit(f"patch_series: series line {number}: {line} is in no section")
        path = folder / line
        if not path.is_file():
            raise SystemExit(f"patch_series: series line {number}: no {path}")
        found[current].append(path)
    return found


def series(folder=None):
    """The patches the tuned build applies: the fixes, then the speed patches."""
    found = sections(folder)
    return found["fixes"] + found["speed"]


def prefixes():
    """(patches applied, label) for the fixes alone, then for each speed
    patch in turn."""
    found = sections()
    first = len(found["fixes"])
    return [(first, "no speed patch")] + [
        (first + index + 1, path.stem) for index, path in enumerate(found["speed"])]


def copy_tree(destination, length):
    """The project's files (as git sees them, uncommitted edits included) in
    `destination`, with the series cut after its first `length` patches."""
    shutil.rmtree(destination, ignore_errors=True)
    files = subprocess.run(["git", "-C", str(SOURCE), "ls-files", "-co", "--exclude-standard"],
                           stdout=subprocess.PIPE, text=True, check=True).stdout.splitlines()
    for name in files:
        path = SOURCE / name
        if not path.is_file():
            continue
        target = destination / name
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(path, target)
    folder = release_dir()
    applied = series(folder)
    dropped = {path.name for path in applied[length:]}
    lines = [line for line in (folder / "series").read_text().splitlines(keepends=True)
             if line.strip() not in dropped]
    (destination / folder.relative_to(SOURCE) / "series").write_text("".join(lines))


def reuse_fetched(main_build, build_dir):
    """The fetched mruby source of a build, copied into another build: it
    saves a download, wherever the tuned build keeps it."""
    for fetched in Path(main_build).glob("mruby-*/fetched"):
        if not (build_dir / fetched.parent.name / "fetched").exists():
            shutil.copytree(fetched, build_dir / fetched.parent.name / "fetched", symlinks=True)


def cmake_text():
    """The release as CMake variables (see TunedMruby.cmake)."""
    folder = release_dir()
    fields = pin(folder)
    found = sections(folder)

    def quoted(text):
        return '"' + str(text).replace("\\", "\\\\").replace('"', '\\"').replace("$", "\\$") + '"'

    lines = [f"set(SIEVE_MRUBY_RELEASE {quoted(folder.name)})",
             f"set(SIEVE_MRUBY_RELEASE_DIR {quoted(folder)})"]
    for name in PIN_FIELDS:
        variable = "SIEVE_MRUBY_PIN_" + name.upper().replace("-", "_")
        lines.append(f"set({variable} {quoted(fields[name])})")
    for name, paths in found.items():
        variable = "SIEVE_MRUBY_" + name.upper().replace(" ", "_").replace("-", "_") + "_PATCHES"
        lines.append(f"set({variable} {' '.join(quoted(path) for path in paths)})")
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) == 3 and argv[1] == "cmake":
        text = cmake_text()
        out = Path(argv[2])
        if not out.exists() or out.read_text() != text:
            out.write_text(text)
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
