#!/usr/bin/python3
"""Reports a benchmark run of bench/run: a Markdown table of the medians,
the ratios against the targets, and a chart of the medians.

  report.py --names tuned,stock,... --hyperfine R1.json R2.json ...
            --memory memory.txt --instructions instructions.txt [--chart out.svg]

memory.txt holds "NAME KiB" lines (one per measured run), instructions.txt
"NAME COUNT" lines. The first name is the program every ratio is taken for.
"""
import argparse
import json
import statistics

# (what, the other program, limit, aim): tuned/other must stay at or below the limit.
WALL_TARGETS = [("stock", 0.40, None), ("ruby", 0.45, 0.30)]
INSTRUCTION_TARGETS = [("stock", 0.35)]
MEMORY_TARGET = "stock"  # peak RSS no higher than this program's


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
    parser.add_argument("--chart", help="write a chart of the medians (.svg or .png)")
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

    print(f"{len(times[tuned])} runs each; instructions from callgrind")
    print()
    print(f"| program | median wall | spread (σ) | ratio to {tuned} | peak RSS | instructions | ratio to {tuned} |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for n in names:
        print(f"| {n} | {median[n] * 1e3:.2f} ms | ±{spread[n] * 1e3:.2f} ms | {median[n] / median[tuned]:.2f} "
              f"| {memory[n]:.0f} KiB | {instructions[n] / 1e6:.2f} M | {instructions[n] / instructions[tuned]:.3f} |")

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
    if MEMORY_TARGET in memory:
        print(f"peak RSS {tuned}/{MEMORY_TARGET}: {memory[tuned]:.0f}/{memory[MEMORY_TARGET]:.0f} KiB "
              f"(target: {tuned} no higher)")
    print("```")

    if args.chart:
        write_chart(args.chart, names, times, median, instructions)


def write_chart(path, names, times, median, instructions):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    # Reproducible SVG output: no date, no random ids.
    plt.rcParams["svg.hashsalt"] = "sieve"
    fig, (wall, count) = plt.subplots(1, 2, figsize=(9, 3.6), layout="constrained")
    ms = [median[n] * 1e3 for n in names]
    quartiles = [statistics.quantiles(times[n], n=4) for n in names]
    below = [m - q[0] * 1e3 for m, q in zip(ms, quartiles)]
    above = [q[2] * 1e3 - m for m, q in zip(ms, quartiles)]
    wall.barh(names, ms, xerr=[below, above], color="#4c72b0", capsize=3)
    wall.set_xlabel("median wall time, ms (bars: quartiles)")
    wall.invert_yaxis()
    wall.margins(x=0.1)
    for y, m in enumerate(ms):
        wall.annotate(f"{m:.2f}", (m, y), xytext=(4, -10), textcoords="offset points", fontsize=8)
    counts = [instructions[n] / 1e6 for n in names]
    count.barh(names, counts, color="#dd8452")
    count.set_xlabel("instructions, millions (callgrind)")
    count.invert_yaxis()
    count.set_yticklabels([])
    count.margins(x=0.15)
    for y, c in enumerate(counts):
        count.annotate(f"{c:.1f}", (c, y), xytext=(4, -3), textcoords="offset points", fontsize=8)
    fig.savefig(path, metadata={"Date": None} if path.endswith(".svg") else None)


if __name__ == "__main__":
    main()
