"""What CI's drivers share: the repository, the strictness of its builds,
what counts as a configure warning, and how a tree is removed."""

import pathlib
import re
import subprocess

REPO = pathlib.Path(__file__).resolve().parent.parent
STRICT = ["-DCMAKE_COMPILE_WARNING_AS_ERROR=ON"]
# On a CI machine set up by the scripts, configuring warns of nothing: a
# warning there means a fallback, a missing tool or an unused setting.
CONFIGURE_WARNING = re.compile(r"^CMake (Deprecation )?Warning", re.MULTILINE)


def remove_tree(path, check=True):
    """Never follows a mount that is still there into another file system."""
    subprocess.run(["rm", "-rf", "--one-file-system", str(path)], check=check)
