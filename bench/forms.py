"""The tables of bench/run past the script itself: the same algorithm in
other forms (bench/forms/*.rb, beside the script's own), and everyday Ruby
(mruby's own benchmark/ programs, scaled, and bench/everyday/*.rb), each a
whole program run by sieve_run_file against the tuned library and stock
mruby, the everyday ones by CRuby too.

  forms(script)                           {name: file}, the script's first
  second_pass(script, out)                the script with a second pass a round
  block_calls(script)                     how many times its pass calls the block
  everyday(benchmark_dir, out_dir)        {name: file}, mruby's written scaled
  forms_table(counts, wall)               the forms' table
  everyday_table(counts, wall, differ)    the everyday table
"""
import math
import re
from pathlib import Path

BENCH = Path(__file__).resolve().parent
REFERENCE = "the script's"
# mruby's benchmark/ programs: the text that sets the size, and what it is
# set to here, for about 50 ms of stock mruby.
SCALED = {"bm_fib.rb": ("fib(37)", "fib(29)"),
          "bm_so_lists.rb": ("NUM = 300", "NUM = 40"),
          "bm_ao_render.rb": ("Integer(ARGV[0] || 64)", "9")}
# Left out, and why.
LEFT_OUT = {"bm_app_lc_fizzbuzz.rb": "its size is a numeral spelt in lambdas; 8 s a run on stock mruby"}


def forms(script):
    """The script's own form, then bench/forms/*.rb."""
    programs = {REFERENCE: Path(script)}
    for path in sorted((BENCH / "forms").glob("*.rb")):
        programs[path.stem] = path
    return programs


# The script's pass over the remaining numbers, one block call an element.
PASS = "      target = target.reject {|i| i % prime == 0 }\n"


def second_pass(script, out):
    """The script with its pass run once more each round, its result
    dropped: the two programs' instructions differ by one pass a round."""
    text = Path(script).read_text()
    if PASS not in text:
        raise SystemExit(f"{script}: no {PASS.strip()!r} to run twice")
    out.write_text(text.replace(PASS, PASS.replace("target = ", "", 1) + PASS))
    return out


def block_calls(script):
    """The block calls of the script's pass over all its rounds: the sieve
    run here on the limit the script sets."""
    limit = int(re.search(r"Sieve\.sieve\((\d+)\)", Path(script).read_text()).group(1))
    target, calls = list(range(2, limit + 1)), 0
    while target:
        prime = target.pop(0)
        if prime * prime > limit:
            break
        calls += len(target)
        target = [i for i in target if i % prime]
    return calls


def everyday(benchmark_dir, out_dir):
    """mruby's benchmark programs written to out_dir with their sizes set,
    then bench/everyday/*.rb."""
    out_dir.mkdir(parents=True, exist_ok=True)
    programs = {}
    for path in sorted(Path(benchmark_dir).glob("*.rb")):
        if path.name in LEFT_OUT:
            continue
        text = path.read_text()
        if path.name in SCALED:
            old, new = SCALED[path.name]
            if old not in text:
                raise SystemExit(f"{path}: no {old!r} to set its size with")
            text = text.replace(old, new)
        programs[f"mruby {path.stem}"] = out_dir / path.name
        programs[f"mruby {path.stem}"].write_text(text)
    for path in sorted((BENCH / "everyday").glob("*.rb")):
        programs[path.stem] = path
    return programs


def millions(count):
    return f"{count / 1e6:.2f} M"


def forms_table(counts, wall):
    """counts, wall: {(name, "tuned" or "stock"): instructions or median
    seconds}, the script's form among the names."""
    names = list(dict.fromkeys(name for name, _ in counts))
    lines = ["| form | tuned instructions | stock instructions | tuned/stock | tuned × the script's "
             "| stock × the script's | tuned median wall | stock median wall | tuned/stock wall |",
             "|---|---:|---:|---:|---:|---:|---:|---:|---:|"]
    for name in names:
        tuned, stock = counts[name, "tuned"], counts[name, "stock"]
        lines.append(f"| {name} | {millions(tuned)} | {millions(stock)} | {tuned / stock:.3f} "
                     f"| {tuned / counts[REFERENCE, 'tuned']:.2f} | {stock / counts[REFERENCE, 'stock']:.2f} "
                     f"| {wall[name, 'tuned'] * 1e3:.2f} ms | {wall[name, 'stock'] * 1e3:.2f} ms "
                     f"| {wall[name, 'tuned'] / wall[name, 'stock']:.3f} |")
    return "\n".join(lines)


def geometric_mean(values):
    values = list(values)
    return math.exp(sum(math.log(v) for v in values) / len(values))


def everyday_table(counts, wall, differ):
    """counts: {(name, "tuned" or "stock"): instructions}; wall: the same
    with "ruby" too, median seconds; differ: the names whose CRuby output
    is not the tuned one's."""
    names = list(dict.fromkeys(name for name, _ in counts))
    lines = ["| program | tuned instructions | stock instructions | tuned/stock | tuned median wall "
             "| stock median wall | ruby --disable-gems median wall | tuned/stock wall | tuned/ruby wall |",
             "|---|---:|---:|---:|---:|---:|---:|---:|---:|"]
    for name in names:
        mark = " (other output)" if name in differ else ""
        lines.append(f"| {name} | {millions(counts[name, 'tuned'])} | {millions(counts[name, 'stock'])} "
                     f"| {counts[name, 'tuned'] / counts[name, 'stock']:.3f} "
                     f"| {wall[name, 'tuned'] * 1e3:.1f} ms | {wall[name, 'stock'] * 1e3:.1f} ms "
                     f"| {wall[name, 'ruby'] * 1e3:.1f} ms{mark} "
                     f"| {wall[name, 'tuned'] / wall[name, 'stock']:.3f} "
                     f"| {wall[name, 'tuned'] / wall[name, 'ruby']:.3f} |")

    def mean(table, a, b):
        return geometric_mean(table[name, a] / table[name, b] for name in names)
    lines.append(f"| geometric mean | | | {mean(counts, 'tuned', 'stock'):.3f} | | | "
                 f"| {mean(wall, 'tuned', 'stock'):.3f} | {mean(wall, 'tuned', 'ruby'):.3f} |")
    return "\n".join(lines)


def notes():
    """What the everyday table leaves out, for its text."""
    return "; ".join(f"mruby's {name} is left out: {why}" for name, why in LEFT_OUT.items())
