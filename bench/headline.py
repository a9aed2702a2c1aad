#!/usr/bin/python3
"""Writes the README's line of figures from bench/README.md's results.

bench/run calls it once it has written its results; run alone, it writes
the line again from the results as they stand (no measuring).

  bench/headline.py
"""
import re
import sys
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent
BEGIN = "<!-- The next line is written by bench/run, from bench/README.md's results. -->"
END = "<!-- End of bench/run's line. -->"


def figures(results):
    """The side-by-side table of RESULTS (bench/README.md's text), as
    {program: {column: cell}}."""
    rows = [line for line in results.splitlines() if line.startswith("|")]
    head = next((k for k, line in enumerate(rows) if line.startswith("| program |")), None)
    if head is None:
        raise ValueError("no side-by-side table (| program | ...) in bench/README.md")
    columns = [cell.strip() for cell in rows[head].strip("|").split("|")]
    table = {}
    for line in rows[head + 2:]:
        cells = [cell.strip() for cell in line.strip("|").split("|")]
        if len(cells) != len(columns):
            break
        table[cells[0]] = dict(zip(columns, cells))
    return table


def number(cell):
    """The number at the start of a cell such as "2.95 ms" or "20.46 M"."""
    return float(re.match(r"[\d.]+", cell).group())


def line(results):
    """The README's line: the tuned sieve's instructions and median wall
    time, and how they compare with sieve on Debian's stock mruby and with
    CRuby, and with LuaJIT (its JIT on) running the same algorithm."""
    table = figures(results)
    tuned, stock, ruby, luajit = table["tuned"], table["stock"], table["ruby"], table["luajit"]

    def ratio(other, column):
        return number(tuned[column]) / number(other[column])

    return (f"Measured by `bench/run`: the tuned `sieve` runs {tuned['instructions']} instructions, "
            f"{ratio(stock, 'instructions'):.3f} of `sieve` on Debian's stock mruby "
            f"({stock['instructions']}), in {tuned['median wall']} median wall time: "
            f"{ratio(stock, 'median wall'):.2f} of stock's, {ratio(ruby, 'median wall'):.2f} "
            f"of CRuby's, {ratio(luajit, 'median wall'):.2f} of LuaJIT's with its JIT on the same "
            f"algorithm ([`bench/`](bench/README.md)).")


def rewrite(readme, text):
    """README's text with the line between BEGIN and END replaced by TEXT."""
    pattern = re.compile(re.escape(BEGIN) + r"\n.*?\n" + re.escape(END), re.DOTALL)
    if not pattern.search(readme):
        raise ValueError(f"README.md has no block from '{BEGIN}' to '{END}'")
    return pattern.sub(lambda _: f"{BEGIN}\n{text}\n{END}", readme, count=1)


def update(readme_path=SOURCE / "README.md", results_path=SOURCE / "bench" / "README.md"):
    readme_path = Path(readme_path)
    written = line(Path(results_path).read_text())
    readme_path.write_text(rewrite(readme_path.read_text(), written))
    return written


if __name__ == "__main__":
    if len(sys.argv) != 1:
        sys.exit(__doc__.split("\n\n")[-1])
    print(update())
