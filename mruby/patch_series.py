"""The project's mruby patches as a series: the fixes first, then the speed
patches, each of which says in its header what it gains ("Gain:"); and the
project's files with the series cut after any one patch, as bench/run and
mruby/check-prefixes build them."""
import shutil
import subprocess
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent
PATCHES = SOURCE / "mruby" / "patches" / "3.3"


def number(path):
    return int(path.name.split("-", 1)[0])


def is_speed(path):
    """Whether a patch is for speed: its header (before the diff) names a gain."""
    header = path.read_text().split("\n---\n", 1)[0]
    return "\n Gain:" in header or header.startswith("Gain:")


def series():
    return sorted(PATCHES.glob("*.patch"), key=number)


def first_speed_patch():
    """The number of the first speed patch; every patch after it is one too."""
    patches = series()
    speed = [number(p) for p in patches if is_speed(p)]
    first = min(speed) if speed else number(patches[-1]) + 1
    fixes_after = [p.name for p in patches if number(p) > first and not is_speed(p)]
    if fixes_after:
        raise SystemExit(f"fixes after the first speed patch: {', '.join(fixes_after)}")
    return first


def prefixes():
    """(last patch number, label) for the fixes alone, then for each speed
    patch in turn."""
    first = first_speed_patch()
    return [(first - 1, "no speed patch")] + [(number(p), p.stem) for p in series() if number(p) >= first]


def copy_tree(destination, limit):
    """The project's files (as git sees them, uncommitted edits included) in
    `destination`, with the patches up to number `limit`."""
    shutil.rmtree(destination, ignore_errors=True)
    files = subprocess.run(["git", "-C", str(SOURCE), "ls-files", "-co", "--exclude-standard"],
                           stdout=subprocess.PIPE, text=True, check=True).stdout.splitlines()
    for name in files:
        path = SOURCE / name
        if not path.is_file():
            continue
        if path.parent == PATCHES and number(path) > limit:
            continue
        target = destination / name
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(path, target)


def reuse_fetched(main_build, build_dir):
    """The fetched mruby source of a build, copied into another build: it
    saves a download, wherever the tuned build keeps it."""
    for fetched in Path(main_build).glob("mruby-*/fetched"):
        if not (build_dir / fetched.parent.name / "fetched").exists():
            shutil.copytree(fetched, build_dir / fetched.parent.name / "fetched", symlinks=True)
