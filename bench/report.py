#!/usr/bin/env python3
"""Turns the outputs of scripts/bench into build/bench/table.md and summary.md.

With --write, also puts the table into docs/performance.md and the summary
into README.md, each between its pair of marker comments. Reads, from the
directory given: cases.json (qnvfw_bench --describe), tiers.json
(qnvfw_bench --list-tiers), timings.json (Google Benchmark), callgrind.tsv
(case name, instructions per output pixel) and, when present, i686.jsonl
(qnvfw_bench32 under Wine). Every time is given as a ratio to memcpy of the
same output bytes in the same cache state and the same process; peers are
compared by time.
"""
import json
import os
import re
import sys

# The tiers, narrowest first, and their titles, as the bench lists them
# (load fills them in).
TIERS = ()
TIER_NAMES = {}
KINDS = ["convert", "scale", "pipeline", "decode"]


def load(directory):
    global TIERS, TIER_NAMES
    with open(os.path.join(directory, "tiers.json")) as f:
        tiers = json.load(f)
    TIERS = tuple(t["name"] for t in tiers)
    TIER_NAMES = {t["name"]: t["title"] for t in tiers}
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


CAMERA_FORMATS = ("YUY2", "UYVY", "NV12", "Y800")


def is_camera(row):
    return row.startswith("convert/") and row.split("/")[1].split("-")[0] in CAMERA_FORMATS


def limits_of(row):
    """(warm limit or None, cold limit) as ratios to memcpy for the rows the targets name, else None."""
    kind, what, size = row.split("/")[:3]
    if kind == "convert":
        source, output = what.split("-")
        if source in CAMERA_FORMATS:
            # The camera formats: no warm limit of their own, at both webcam sizes.
            return (None, 1.5)
        if size != "640x480":
            return None
        if source in ("YV12", "I420", "IYUV"):
            return (2.5 if output == "RGB24" else 3.0, 1.5)
        if source == "PAL8":
            return (3.0, 1.5)
        return (1.5, 1.5)
    if kind == "scale":
        return (1.5, 1.5)
    return (2.5, 2.0)


def fmt(value, digits=2):
    return "–" if value is None else f"{value:.{digits}f}"


def row_order(row):
    return (KINDS.index(row.split("/")[0]), row)


class Native:
    """The native timings, per row and tier."""

    def __init__(self, cases, times, instructions):
        self.cases, self.times, self.instructions = cases, times, instructions
        self.memcpy = {}
        for c in cases.values():
            if c["tier"] == "memcpy":
                for cache in ("warm", "cold"):
                    if (c["name"], cache) in times:
                        self.memcpy[(c["output_bytes"], cache)] = times[(c["name"], cache)]
        self.rows = {}
        for c in cases.values():
            if c["tier"] in TIERS:
                self.rows.setdefault(c["row"], {})[c["tier"]] = c
        # Each peer at its best, and libyuv held to our SSSE3 and AVX2 tiers
        # ("libyuv-ssse3", "libyuv-avx2").
        self.peers, self.held_peers = {}, {}
        for c in cases.values():
            if c["name"].startswith("peer/"):
                library, _, tier = c["tier"].partition("-")
                if tier:
                    self.held_peers[(c["row"], tier)] = c
                else:
                    self.peers[c["row"]] = c
        self.held_tiers = [t for t in TIERS if any(tier == t for _, tier in self.held_peers)]

    def time(self, name, cache):
        return self.times.get((name, cache))

    def ratio(self, name, cache):
        c = self.cases.get(name)
        t = self.time(name, cache)
        m = self.memcpy.get((c["output_bytes"], cache)) if c else None
        return t / m if t and m else None

    def runs(self, row, tier):
        """The case that `tier` runs: its own version, or the next narrower one's."""
        paths = self.rows[row]
        for t in reversed(TIERS[: TIERS.index(tier) + 1]):
            if t in paths:
                return paths[t]
        return None

    def picked(self, row):
        return next(c for c in self.rows[row].values() if c["picked"])

    def fastest(self, row, cache):
        timed = [(self.time(c["name"], cache), c) for c in self.rows[row].values() if self.time(c["name"], cache)]
        return min(timed, key=lambda e: e[0]) if timed else (None, None)

    def held_over(self, row, tier):
        """(warm, cold) time of libyuv held to `tier` doing the row's job over
        the time of the version `tier` runs here; None where either is missing."""
        ours = self.runs(row, tier)
        held = next((self.held_peers[(p, tier)] for p in self.picked(row)["peers"] if (p, tier) in self.held_peers),
                    None)
        if not ours or not held:
            return None
        over = []
        for cache in ("warm", "cold"):
            t, p = self.time(ours["name"], cache), self.time(held["name"], cache)
            over.append(p / t if t and p else None)
        return tuple(over)

    def best_peer(self, row, cache):
        entries = []
        for peer in self.picked(row)["peers"]:
            pc = self.peers.get(peer)
            if pc and self.time(pc["name"], cache):
                entries.append((self.time(pc["name"], cache), pc))
        return min(entries, key=lambda e: e[0]) if entries else (None, None)


def native_table(n, out, summary):
    out.append("| Case | picks | " + " | ".join(TIER_NAMES[t] for t in TIERS) +
               " | best peer, warm / cold | × peer warm | × peer cold | " +
               "".join(f"× libyuv {TIER_NAMES[t]} | " for t in n.held_tiers) + "targets | status |")
    out.append("|" + "---|" * (len(TIERS) + len(n.held_tiers) + 7))
    for row in sorted(n.rows, key=row_order):
        paths = n.rows[row]
        if not any(n.time(c["name"], "warm") for c in paths.values()):
            continue
        picked = n.picked(row)
        cells = []
        for tier in TIERS:
            c = paths.get(tier)
            if not c:
                cells.append("–")
                continue
            ir = n.instructions.get(c["name"])
            cells.append(f"{fmt(n.ratio(c['name'], 'warm'))} / {fmt(n.ratio(c['name'], 'cold'))}"
                         + (f" · {ir:.1f}" if ir is not None else ""))
        peer_warm, peer_case = n.best_peer(row, "warm")
        peer_cold, _ = n.best_peer(row, "cold")
        own_warm, _ = n.fastest(row, "warm")
        own_cold, _ = n.fastest(row, "cold")
        over_warm = peer_warm / own_warm if peer_warm and own_warm else None
        over_cold = peer_cold / own_cold if peer_cold and own_cold else None
        held = {tier: n.held_over(row, tier) for tier in n.held_tiers}
        limits = limits_of(row)
        target_text, status = "", ""
        if limits:
            missed = []
            warm, cold = n.ratio(picked["name"], "warm"), n.ratio(picked["name"], "cold")
            texts = [(f"≤ {limits[0]:.1f}× warm, " if limits[0] else "") + f"≤ {limits[1]:.1f}× cold"]
            if limits[0] and (warm is None or warm > limits[0]):
                missed.append(f"warm {fmt(warm)}")
            if cold is None or cold > limits[1]:
                missed.append(f"cold {fmt(cold)}")
            if peer_case and "RGB24Mirror" in peer_case["row"]:
                # The peer is near the copy itself: the target is the copy.
                texts.append("≤ 1.1× memcpy (the peer is a copy)")
                for cache in ("warm", "cold"):
                    r = n.ratio(picked["name"], cache)
                    if r is None or r > 1.1:
                        missed.append(f"{cache} {fmt(r)} > 1.1")
            elif peer_case:
                texts.append("≥ 2× peer warm, ≥ 1.5× cold")
                if over_warm is None or over_warm < 2.0:
                    missed.append(f"peer × {fmt(over_warm)} warm")
                if over_cold is None or over_cold < 1.5:
                    missed.append(f"peer × {fmt(over_cold)} cold")
            # The narrower tiers are judged against libyuv on the same
            # instruction set: ahead of it, warm and cold.
            for tier, over in held.items():
                if over is None:
                    continue
                texts.append(f"{TIER_NAMES[tier]} ≥ 1× libyuv {TIER_NAMES[tier]}")
                for cache, value in zip(("warm", "cold"), over):
                    if value is None or value < 1.0:
                        missed.append(f"{TIER_NAMES[tier]} × libyuv {fmt(value)} {cache}")
            target_text = ", ".join(texts)
            status = "met" if not missed else "missed: " + ", ".join(missed)
            summary["met" if not missed else "missed"] += 1
        peer_label = "–"
        if peer_case:
            peer_label = (peer_case["row"].split("/")[1] + f" ({fmt(n.ratio(peer_case['name'], 'warm'))} / "
                          f"{fmt(n.ratio(peer_case['name'], 'cold'))})")
        out.append("| " + " | ".join([row.replace("/", " ", 1), TIER_NAMES[picked["tier"]]] + cells + [
            peer_label, fmt(over_warm), fmt(over_cold)] + [
            "–" if held[t] is None else f"{fmt(held[t][0])} / {fmt(held[t][1])}" for t in n.held_tiers] + [
            target_text, status]) + " |")


def i686_table(n, i686, out, summary):
    rows = {}
    for r in i686.values():
        if r["tier"] in TIERS:
            rows.setdefault(r["row"], {})[r["tier"]] = r["name"]
    out.append("| Case | picks | " + " | ".join(TIER_NAMES[t] for t in TIERS) + " | targets | status |")
    out.append("|" + "---|" * (len(TIERS) + 4))
    for row in sorted(rows, key=row_order):
        names = rows[row]
        picked = next((p for p, name in names.items() if i686[(name, "warm")]["picked"]), None)
        cells, missed = [], []
        for tier in TIERS:
            name = names.get(tier)
            if not name:
                cells.append("–")
                continue
            warm, cold = i686[(name, "warm")], i686.get((name, "cold"))
            native = n.time(name, "warm") if n else None
            # Native times are in microseconds, the i686 ones in seconds.
            over = warm["seconds"] * 1e6 / native if native else None
            cells.append(f"{fmt(warm['ratio_memcpy'])} / {fmt(cold['ratio_memcpy'] if cold else None)}"
                         + (f" · {over:.2f}" if over is not None else ""))
            if over is not None and over > 1.25:
                missed.append(f"{TIER_NAMES[tier]} {over:.2f}× native")
        if picked and "scalar" in names and picked != "scalar":
            for cache in ("warm", "cold"):
                p, s = i686.get((names[picked], cache)), i686.get((names["scalar"], cache))
                if p and s and p["seconds"] > s["seconds"]:
                    missed.append(f"{TIER_NAMES[picked]} slower than scalar {cache}")
        status = "met" if not missed else "missed: " + ", ".join(missed)
        summary["met" if not missed else "missed"] += 1
        out.append("| " + " | ".join([row.replace("/", " ", 1), TIER_NAMES.get(picked, "–")] + cells + [
            "each tier ≤ 1.25× native, picked ≤ scalar", status]) + " |")


def mjpg_table(n, i686, out, summary):
    """The MJPG frame routine against the bare raw decode of the same frames (the floor of an exact decoder) and
    the peers, with the targets of each row."""
    out.append("| Case | bits/px | session µs warm | raw decode µs | × raw | libjpeg-turbo to BGR µs | libyuv µs | "
               "× libyuv | FFmpeg µs | × FFmpeg | Ir/px session / raw | i686 µs (frames/s) | i686 / native | "
               "targets | status |")
    out.append("|" + "---|" * 15)

    def peer(c, prefix):
        row = next((p for p in c["peers"] if p.startswith(prefix) and p in n.peers), None)
        return (n.peers[row]["name"], n.time(n.peers[row]["name"], "warm")) if row else (None, None)

    for c in sorted((c for c in n.cases.values() if c["tier"] == "session"), key=lambda c: c["row"]):
        warm = n.time(c["name"], "warm")
        if warm is None:
            continue
        textured = c["row"].endswith("-textured")
        raw_name, raw = peer(c, "peer/libjpeg decode-raw")
        _, bgr = peer(c, "peer/libjpeg decode-BGR")
        _, libyuv = peer(c, "peer/libyuv ")
        _, ffmpeg = peer(c, "peer/FFmpeg ")
        over_raw = warm / raw if raw else None
        over_libyuv = libyuv / warm if libyuv else None
        over_ffmpeg = ffmpeg / warm if ffmpeg else None
        counts = [n.instructions.get(name) for name in (c["name"], raw_name)]
        r32 = i686.get((c["name"], "warm"))
        us32 = r32["seconds"] * 1e6 if r32 else None
        over32 = us32 / warm if us32 else None
        bits = c.get("coded_bytes", 0) * 8 / c["output_pixels"] if c["output_pixels"] else None
        libyuv_target = 0.95 if textured else 1.2
        missed = []
        if over_raw is None or over_raw > 1.10:
            missed.append(f"raw × {fmt(over_raw)}")
        if over_ffmpeg is None or over_ffmpeg < 1.2:
            missed.append(f"FFmpeg × {fmt(over_ffmpeg)}")
        if over_libyuv is None or over_libyuv < libyuv_target:
            missed.append(f"libyuv × {fmt(over_libyuv)}")
        if over32 is None or over32 > 1.3:
            missed.append(f"i686 {fmt(over32)}× native")
        summary["met" if not missed else "missed"] += 1
        out.append(f"| {c['row'].replace('/', ' ', 1)} | {fmt(bits)} | {fmt(warm, 0)} | {fmt(raw, 0)} | "
                   f"{fmt(over_raw)} | {fmt(bgr, 0)} | {fmt(libyuv, 0)} | {fmt(over_libyuv)} | {fmt(ffmpeg, 0)} | "
                   f"{fmt(over_ffmpeg)} | {' / '.join(fmt(v, 1) for v in counts)} | "
                   f"{fmt(us32, 0)} ({fmt(1e6 / us32 if us32 else None, 0)}) | {fmt(over32)} | "
                   f"≤ 1.10× raw, ≥ 1.2× FFmpeg, ≥ {libyuv_target}× libyuv, i686 ≤ 1.3× native | "
                   + ("met" if not missed else "missed: " + ", ".join(missed)) + " |")


# The rows README shows: one per kind of work a host meets, at 640 x 480 output.
SUMMARY_ROWS = ("convert/I420-RGB24/640x480", "convert/I420-RGB565/640x480", "convert/YUY2-RGB565/640x480",
                "convert/NV12-RGB24/1280x720", "convert/RGB24-RGB24/640x480",
                "convert/RGB24-RGB565/640x480", "scale/RGB24/320x240x2", "scale/RGB565/320x240x2",
                "pipeline/YV12-RGB565/160x120x4")


def summary_table(n):
    out = ["| Case | picked tier, × memcpy warm / cold | best peer, × memcpy warm / cold | peer / picked, warm / cold |",
           "|---|---|---|---|"]
    for row in SUMMARY_ROWS:
        if row not in n.rows:
            continue
        picked = n.picked(row)
        peer_warm, peer_case = n.best_peer(row, "warm")
        peer_cold, _ = n.best_peer(row, "cold")
        own_warm, own_cold = n.time(picked["name"], "warm"), n.time(picked["name"], "cold")
        if not peer_case or not own_warm:
            continue
        over_warm = peer_warm / own_warm
        over_cold = peer_cold / own_cold if peer_cold and own_cold else None
        out.append(f"| {row.replace('/', ' ', 1)} | {TIER_NAMES[picked['tier']]} "
                   f"{fmt(n.ratio(picked['name'], 'warm'))} / {fmt(n.ratio(picked['name'], 'cold'))} | "
                   f"{peer_case['row'].split('/')[1]} {fmt(n.ratio(peer_case['name'], 'warm'))} / "
                   f"{fmt(n.ratio(peer_case['name'], 'cold'))} | {fmt(over_warm)} / {fmt(over_cold)} |")
    return "\n".join(out)


def splice(path, text):
    """Replaces what lies between the page's two "scripts/bench writes" markers."""
    with open(path) as f:
        page = f.read()
    pattern = re.compile(r"(<!-- scripts/bench writes the (\w+) from here -->\n).*?(<!-- scripts/bench writes the \2 to here -->)",
                         re.S)
    if not pattern.search(page):
        sys.exit(f"report.py: no scripts/bench markers in {path}")
    page = pattern.sub(lambda m: m.group(1) + text + "\n" + m.group(3), page, count=1)
    with open(path, "w") as f:
        f.write(page)


def main(directory, root=None):
    cases, times, instructions, i686 = load(directory)
    n = Native(cases, times, instructions)
    picks = sorted({c["tier"] for c in cases.values() if c.get("picked") and c["tier"] in TIERS}, key=TIERS.index)
    out = []
    out.append("Times are ratios to `memcpy` of the same output bytes in the same process (lower is better; 1.0 "
               "is the copy). Each tier's cell is *warm / cold · Ir/px*: *warm*, the same frame every "
               "iteration, in cache; *cold*, frames cycled through 4 × the last-level cache; each the fastest "
               "of 5 repetitions spread in random order over the run; *Ir/px*, instructions per output pixel "
               "counted by callgrind, the repeatable figure. A tier without a version of its own runs the next "
               "narrower one and shows –. *picks*: the tier the lookups pick on this machine ("
               + ", ".join(TIER_NAMES[p] for p in picks) + "). *× peer*: the best peer's time over our fastest "
               "tier's (above 1 we are faster). *× libyuv SSSE3* and *× libyuv AVX2*, warm / cold: libyuv held to "
               "that tier's instruction sets (`MaskCpuFlags`) over the time of our version on the same tier; "
               "Debian's libyuv has no AVX-512 rows, so the AVX-512 tier is judged by *× peer*. The targets apply "
               "to the picked tier at 640 × 480 output, and for the camera formats (YUY2, UYVY, NV12) at 1280 × "
               "720 as well; the SSSE3 and AVX2 tiers are to be ahead of libyuv on their own instruction sets.")
    out.append("")
    summary = {"met": 0, "missed": 0}
    native_table(n, out, summary)
    out.append("")
    out.append(f"Rows meeting every target: {summary['met']}, missing one or more: {summary['missed']}.")
    out.append("")
    out.append("Peers (ratio to memcpy of their output bytes):")
    out.append("")
    out.append("| Peer | warm | cold | Ir/px |")
    out.append("|---|---|---|---|")
    for row in sorted(n.peers):
        name = n.peers[row]["name"]
        if n.time(name, "warm") is None:
            continue
        out.append(f"| {row[5:]} | {fmt(n.ratio(name, 'warm'))} | {fmt(n.ratio(name, 'cold'))} | "
                   f"{fmt(instructions.get(name), 1)} |")
    if i686:
        summary32 = {"met": 0, "missed": 0}
        out.append("")
        out.append("The i686 build (MinGW, under Wine), each tier's cell *warm / cold · i686 / native*: ratios to "
                   "Wine's memcpy in the same process, then the i686 time over the native time of the same tier, "
                   "warm.")
        out.append("")
        i686_table(n, i686, out, summary32)
        out.append("")
        out.append(f"i686 rows meeting every target: {summary32['met']}, missing one or more: "
                   f"{summary32['missed']}.")
    summary_mjpg = {"met": 0, "missed": 0}
    out.append("")
    out.append("The MJPG frame routine (the band decode, each band converted into the slot), on the webcam's "
               "frames (4:2:2, quality 80, no DHT) of the test pattern and of a textured picture (libjpeg-turbo's "
               "nightshot_iso_100.bmp tiled), warm, times in microseconds on the picked tier; *bits/px*, the "
               "frame's size. The peers decode the same bytes: libjpeg-turbo's bare raw decode (ISLOW into a band "
               "buffer, no conversion: the floor of an exact decoder), libjpeg-turbo alone to BGR (the same "
               "build), libyuv's MJPGToARGB and its ARGB step (with the system's libjpeg-turbo), FFmpeg's MJPEG "
               "decoder and swscale; every case writes into buffers allocated as the session allocates its "
               "slots. *× raw*: our time over the raw decode's; *× libyuv*, *× FFmpeg*: their time over ours. "
               "The i686 column is the same row under Wine, and the frames a second one core decodes there.")
    out.append("")
    mjpg_table(n, i686, out, summary_mjpg)
    out.append("")
    out.append(f"MJPG rows meeting every target: {summary_mjpg['met']}, missing one or more: {summary_mjpg['missed']}.")
    table, summary_text = "\n".join(out), summary_table(n)
    with open(os.path.join(directory, "table.md"), "w") as f:
        f.write(table + "\n")
    with open(os.path.join(directory, "summary.md"), "w") as f:
        f.write(summary_text + "\n")
    if root:
        splice(os.path.join(root, "docs", "performance.md"), table)
        splice(os.path.join(root, "README.md"), summary_text)


if __name__ == "__main__":
    # report.py DIR [--write ROOT]
    main(sys.argv[1], sys.argv[3] if len(sys.argv) == 4 and sys.argv[2] == "--write" else None)
