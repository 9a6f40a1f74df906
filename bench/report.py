#!/usr/bin/env python3
"""Turns the outputs of scripts/bench into build/bench/table.md.

Reads, from the directory given: cases.json (qnvfw_bench --describe),
timings.json (Google Benchmark, median aggregates), callgrind.tsv (case name,
instructions per output pixel) and, when present, i686.jsonl (qnvfw_bench32
under Wine). Every time is given as a ratio to memcpy of the same output
bytes in the same cache state; peers are compared by time.
"""
import json
import os
import sys

PATHS = ("avx2", "sse2", "scalar")


def load(directory):
    with open(os.path.join(directory, "cases.json")) as f:
        cases = {c["name"]: c for c in json.load(f)}
    times = {}
    with open(os.path.join(directory, "timings.json")) as f:
        for b in json.load(f)["benchmarks"]:
            if b.get("run_type") == "aggregate":
                continue
            key = tuple(b["run_name"].rsplit("/", 1))
            times[key] = min(times.get(key, b["real_time"]), b["real_time"])
    instructions = {}
    path = os.path.join(directory, "callgrind.tsv")
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                name, value = line.rstrip("\n").split("\t")
                instructions[name] = float(value)
    i686 = {}
    path = os.path.join(directory, "i686.jsonl")
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                r = json.loads(line)
                i686[(r["name"], r["cache"])] = r
    return cases, times, instructions, i686


def target_of(row):
    """(limit as a ratio to memcpy, required speed-up over the peers, which peers) for the rows the targets name."""
    kind, what, size = row.split("/")[:3]
    if kind == "convert":
        if size != "640x480":
            return None
        source = what.split("-")[0]
        if source in ("YV12", "I420", "IYUV"):
            return (2.0, 2.0, "best")
        if source == "PAL8":
            return (3.0, None, None)
        return (1.5, None, None)
    if kind == "scale":
        return (2.0, None, None)
    if kind == "pipeline":
        return (3.0, 3.0, "libyuv")
    return None


def fmt(value, digits=2):
    return "–" if value is None else f"{value:.{digits}f}"


def main(directory):
    cases, times, instructions, i686 = load(directory)
    memcpy = {}
    for c in cases.values():
        if c["path"] == "memcpy":
            for cache in ("warm", "cold"):
                if (c["name"], cache) in times:
                    memcpy[(c["output_bytes"], cache)] = times[(c["name"], cache)]

    def ratio(name, cache="warm"):
        c = cases.get(name)
        if c is None or (name, cache) not in times or (c["output_bytes"], cache) not in memcpy:
            return None
        return times[(name, cache)] / memcpy[(c["output_bytes"], cache)]

    rows = {}
    for c in cases.values():
        if c["path"] in PATHS:
            rows.setdefault(c["row"], {})[c["path"]] = c
    peer_cases = {c["row"]: c for c in cases.values() if c["name"].startswith("peer/")}

    out = []
    out.append("Times are ratios to `memcpy` of the same output bytes (lower is better; 1.0 is the copy). "
               "*warm*: the same frame every iteration, in cache; *cold*: frames cycled through "
               "4 × the last-level cache; each the fastest of 5 repetitions. *Ir/px*: instructions per output pixel counted by callgrind, "
               "the repeatable figure. *peer ×*: the best peer's time over ours (above 1 we are faster).")
    out.append("")
    out.append("| Case | AVX2 warm | AVX2 cold | SSE2 warm | SSE2 / AVX2 | scalar warm | best peer | peer × | "
               "Ir/px AVX2 | Ir/px SSE2 | Ir/px scalar | target | status |")
    out.append("|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    summary = {"met": 0, "missed": 0}
    for row in sorted(rows, key=lambda r: (["convert", "scale", "pipeline"].index(r.split("/")[0]), r)):
        paths = rows[row]
        best = next(p for p in PATHS if p in paths)
        best_name = paths[best]["name"]
        own = times.get((best_name, "warm"))
        if own is None:
            continue
        peer_entries = []
        for peer in paths[best]["peers"]:
            pc = peer_cases.get(peer)
            if pc and (pc["name"], "warm") in times:
                peer_entries.append((times[(pc["name"], "warm")], peer))
        best_peer = min(peer_entries) if peer_entries else None
        speedup = best_peer[0] / own if best_peer and own else None
        sse2_over_avx2 = None
        if "sse2" in paths and "avx2" in paths:
            a, s = times.get((paths["avx2"]["name"], "warm")), times.get((paths["sse2"]["name"], "warm"))
            if a and s:
                sse2_over_avx2 = s / a
        target = target_of(row)
        target_text, status = "", ""
        if target:
            limit, speed, which = target
            checks = []
            warm = ratio(best_name)
            target_text = f"≤ {limit:.1f}×"
            checks.append(warm is not None and warm <= limit)
            pool = [e for e in peer_entries if which != "libyuv" or "libyuv" in e[1]]
            if speed and pool:
                target_text += f", {speed:.0f}× {'libyuv' if which == 'libyuv' else 'peers'}"
                checks.append(min(pool)[0] / own >= speed)
            if sse2_over_avx2 is not None:
                target_text += ", SSE2 ≤ 2× AVX2"
                checks.append(sse2_over_avx2 <= 2.0)
            status = "met" if all(checks) else "missed"
            summary[status] += 1
        label = row.replace("/", " ", 1)
        peer_label = "–"
        if best_peer:
            peer_label = best_peer[1].split("/")[1] + f" ({fmt(ratio(peer_cases[best_peer[1]]['name']))})"
        out.append("| " + " | ".join([
            label,
            fmt(ratio(paths["avx2"]["name"])) if "avx2" in paths else "–",
            fmt(ratio(paths["avx2"]["name"], "cold")) if "avx2" in paths else "–",
            fmt(ratio(paths["sse2"]["name"])) if "sse2" in paths else "–",
            fmt(sse2_over_avx2),
            fmt(ratio(paths["scalar"]["name"])) if "scalar" in paths else "–",
            peer_label,
            fmt(speedup),
            fmt(instructions.get(paths["avx2"]["name"]) if "avx2" in paths else None, 1),
            fmt(instructions.get(paths["sse2"]["name"]) if "sse2" in paths else None, 1),
            fmt(instructions.get(paths["scalar"]["name"]) if "scalar" in paths else None, 1),
            target_text, status]) + " |")
    out.append("")
    out.append(f"Targets met: {summary['met']}, missed: {summary['missed']}.")
    out.append("")
    out.append("Peers (ratio to memcpy of their output bytes):")
    out.append("")
    out.append("| Peer | warm | cold | Ir/px |")
    out.append("|---|---|---|---|")
    for row in sorted(peer_cases):
        name = peer_cases[row]["name"]
        if (name, "warm") not in times:
            continue
        out.append(f"| {row[5:]} | {fmt(ratio(name))} | {fmt(ratio(name, 'cold'))} | "
                   f"{fmt(instructions.get(name), 1)} |")
    if i686:
        out.append("")
        out.append("i686 build (MinGW, under Wine), ratio to memcpy in the same process:")
        out.append("")
        out.append("| Case | SSE2 warm | SSE2 cold | AVX2 warm | scalar warm |")
        out.append("|---|---|---|---|---|")
        for row in sorted({r["row"] for r in i686.values()},
                          key=lambda r: (["convert", "scale", "pipeline"].index(r.split("/")[0]), r)):
            def cell(path, cache="warm"):
                r = i686.get((f"{row}/{path}", cache))
                return fmt(r["ratio_memcpy"]) if r else "–"
            out.append(f"| {row.replace('/', ' ', 1)} | {cell('sse2')} | {cell('sse2', 'cold')} | "
                       f"{cell('avx2')} | {cell('scalar')} |")
    print("\n".join(out))


if __name__ == "__main__":
    main(sys.argv[1])
