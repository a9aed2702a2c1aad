"""The start-up breakdown of bench/run: sieve's sequence cut after each of
its phases (bench/phases.cpp), beside the floors and the C program, as a
Markdown table of wall time, instructions and page faults, each cut's less
the one before it being what its phase costs.

  contenders(main_build, stock_build)  the programs, in the table's order
  table(wall, rounds, counts, faults)  the table, from their figures
"""
import statistics

# (name, what the cut adds to the one before it): bench/phases.cpp's phases.
CUTS = [("main", "sieve's exec, loader, relocations, C and C++ start-up and exit"),
        ("core", "mrb_open's core"),
        ("gems", "mrb_open's gems"),
        ("compile", "parse and codegen"),
        ("run", "the run, with the collector"),
        ("close", "mrb_close")]
# What the limits on the whole sieve are taken against.
RATIO_TARGET = ("c", 1.25, 1.0)  # sieve/c, paired wall: limit, aim
FAULT_TARGET = 120  # page faults of a whole sieve run, at most


def contenders(main_build, stock_build):
    """{name: command}: the floors, each cut, the whole sieve, the C program."""
    programs = {"floor, static": [str(stock_build / "bench" / "sieve_floor")],
                "floor, dynamic": [str(stock_build / "bench" / "sieve_floor_dynamic")]}
    for cut, _ in CUTS:
        programs[f"to {cut}"] = [str(main_build / "bench" / "sieve_phases"), cut]
    programs["sieve"] = [str(main_build / "sieve")]
    programs["c"] = [str(stock_build / "bench" / "sieve_c")]
    return programs


def table(wall, rounds, counts, faults):
    """wall: {name: median seconds}; rounds: [{name: median seconds}], one a
    round of paired runs; counts: {name: instructions}; faults: {name: page
    faults, median}."""
    lines = ["| program | adds | median wall | phase | instructions | phase | page faults | phase |",
             "|---|---|---:|---:|---:|---:|---:|---:|"]
    previous = "floor, dynamic"
    names = list(wall)
    for name in names:
        adds = {"floor, static": "exec, one write, exit",
                "floor, dynamic": "the loader and the C library's start-up"}.get(name, "")
        phase = ["", "", ""]
        if name.startswith("to "):
            adds = dict(CUTS)[name[3:]]
            phase = [f"{(wall[name] - wall[previous]) * 1e6:+.0f} µs",
                     f"{(counts[name] - counts[previous]) / 1e6:+.2f} M",
                     f"{faults[name] - faults[previous]:+.0f}"]
            previous = name
        elif name == "sieve":
            adds = "the program itself (src/main.cpp)"
        elif name == "c":
            adds = "bench/sieve.c, dynamic C library"
        lines.append(f"| {name} | {adds} | {wall[name] * 1e3:.3f} ms | {phase[0]} "
                     f"| {counts[name] / 1e6:.2f} M | {phase[1]} | {faults[name]:.0f} | {phase[2]} |")
    other, limit, aim = RATIO_TARGET
    paired = statistics.median(r["sieve"] / r[other] for r in rounds)
    lines += ["", "```",
              f"sieve/{other} wall median: {wall['sieve'] / wall[other]:.3f}; median of the rounds' "
              f"ratios {paired:.3f} (target <= {limit:.2f}, aim {aim:.2f})",
              f"page faults of sieve: {faults['sieve']:.0f} (target <= {FAULT_TARGET}); "
              f"of c: {faults[other]:.0f}",
              "```"]
    return "\n".join(lines)
