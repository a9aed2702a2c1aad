#!/usr/bin/python3
"""Reports a benchmark run of bench/run: a Markdown table of the medians,
the ratios against the targets, and a chart of the medians.

  report.py --names tuned,stock,... --hyperfine R1.json R2.json ...
            --memory memory.txt --instructions instructions.txt --heap heap.txt
            [--chart out.svg]

memory.txt holds "NAME KiB" lines (one per measured run), instructions.txt
"NAME COUNT" lines, heap.txt "NAME BYTES" lines (massif's peak). The first
name is the program every ratio is taken for.
"""
import argparse
import json
import statistics
import sys

# charts comes from the source tree, which is to get no bytecode cache.
sys.dont_write_bytecode = True
import charts  # noqa: E402

# (the other program, limit, aim): tuned/other wall time must stay at or
# below the limit; None for no aim.
WALL_TARGETS = [("stock", 0.16, None), ("ruby", 0.30, None), ("luajit", 1.00, None)]
# (the other program, limit): tuned/other instructions at or below the limit.
INSTRUCTION_TARGETS = [("stock", 0.14)]
# Instructions of a tuned run, in millions: (limit, aim).
INSTRUCTION_COUNT_TARGET = (12.0, 9.6)
MEMORY_TARGET = "stock"  # peak RSS no higher than this program's
HEAP_TARGET_KIB = 800  # the tuned run's heap peak (massif) at most this


def read_pairs(path):
    pairs = {}
    with open(path) as f:
        for line in f:
            name, value = line.split()
            pairs.setdefault(name, []).append(int(value))
    return pairs


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--names", required=True, help="contenders, comma-separated, the tuned one first")
    parser.add_argument("--hyperfine", nargs="+", required=True, help="hyperfine --export-json files, one a round")
    parser.add_argument("--memory", required=True)
    parser.add_argument("--instructions", required=True)
    parser.add_argument("--heap", required=True)
    parser.add_argument("--chart", help="write an SVG chart of the medians")
    args = parser.parse_args()
    names = args.names.split(",")
    tuned = names[0]

    times = {}
    round_medians = []
    for path in args.hyperfine:
        with open(path) as f:
            results = json.load(f)["results"]
        times_this_round = {}
        for r in results:
            times.setdefault(r["command"], []).extend(r["times"])
            times_this_round[r["command"]] = r["median"]
        round_medians.append(times_this_round)
    median = {n: statistics.median(times[n]) for n in names}
    spread = {n: statistics.stdev(times[n]) for n in names}
    memory = {n: statistics.median(v) for n, v in read_pairs(args.memory).items()}
    instructions = {n: v[0] for n, v in read_pairs(args.instructions).items()}
    heap = {n: v[0] / 1024 for n, v in read_pairs(args.heap).items()}

    print(f"{len(times[tuned])} runs each; instructions from callgrind")
    print()
    print(f"| program | median wall | spread (σ) | ratio to {tuned} | peak RSS | heap peak "
          f"| instructions | ratio to {tuned} |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|")
    for n in names:
        print(f"| {n} | {median[n] * 1e3:.2f} ms | ±{spread[n] * 1e3:.2f} ms | {median[n] / median[tuned]:.2f} "
              f"| {memory[n]:.0f} KiB | {heap[n]:.0f} KiB | {instructions[n] / 1e6:.2f} M "
              f"| {instructions[n] / instructions[tuned]:.3f} |")

    print()
    print("```")
    for other, limit, aim in WALL_TARGETS:
        if other not in median:
            continue
        paired = statistics.median(r[tuned] / r[other] for r in round_medians)
        goal = f"target <= {limit:.2f}" + (f", aim {aim:.2f}" if aim else "")
        print(f"{tuned}/{other} wall median: {median[tuned] / median[other]:.3f} ({goal}); "
              f"median of the rounds' ratios {paired:.3f}")
    for other, limit in INSTRUCTION_TARGETS:
        if other in instructions:
            print(f"{tuned}/{other} instructions: {instructions[tuned] / instructions[other]:.3f} "
                  f"(target <= {limit:.2f})")
    limit, aim = INSTRUCTION_COUNT_TARGET
    print(f"{tuned} instructions: {instructions[tuned] / 1e6:.2f} M (target <= {limit:g} M, aim {aim:g} M)")
    print(f"heap peak {tuned}: {heap[tuned]:.0f} KiB (target <= {HEAP_TARGET_KIB} KiB)")
    if MEMORY_TARGET in memory:
        print(f"peak RSS {tuned}/{MEMORY_TARGET}: {memory[tuned]:.0f}/{memory[MEMORY_TARGET]:.0f} KiB "
              f"(target: {tuned} no higher)")
    print("```")

    if args.chart:
        write_chart(args.chart, names, median, instructions)


def write_chart(path, names, median, instructions):
    chart = charts.bars([("median wall time, ms", {n: median[n] * 1e3 for n in names}, "{:.2f}"),
                         ("instructions, millions (callgrind)",
                          {n: instructions[n] / 1e6 for n in names}, "{:.1f}")], names)
    with open(path, "w") as f:
        f.write(chart)


if __name__ == "__main__":
    main()
