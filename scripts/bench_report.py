#!/usr/bin/env python3
"""Turns the results of scripts/bench.sh into docs/performance.md (on stdout).

    python3 scripts/bench_report.py BUILD/bench-results > docs/performance.md
"""
import json
import statistics
import sys
from pathlib import Path

# The goals the project set itself. They are reported, never asserted.
FASTER_THAN_NAIVE = 3.0      # ours at least this many times faster than the naive way
NEAR_LIMIT = 1.5             # ours at most this many times the bare limit's time
OPEN_AND_BUILD_US = 1000.0   # opening the largest memory-trace file and building its lines
WINDOW_OPEN_RATIO = 1.5      # Open in the window against setPlainText of the same text
CLI_SECONDS = 2.0            # 1000 largest traces to text, whole process
KEYSTROKE_US = 1000.0        # a keystroke's live check in the longest text, window included
KEYSTROKE_CHEAPER = 100.0    # a keystroke at least this many times cheaper than checking the whole text
FRAME_US = 16000.0           # a plot refresh after an edit within one frame at 60 Hz
EXCHANGE_SECONDS = 1.0       # 1000 Touchstone files imported, or 1000 traces exported, in one process
EXCHANGE_FASTER = 5.0        # at least this many times faster than the same job in Python with scikit-rf
ANALYSIS_FASTER = 10.0       # compare and transform: at least this many times faster than scikit-rf
PLOT_FRAME_US = 16000.0      # the plot's refresh after a one-line edit: one frame at 60 Hz
MARKER_MOVE_US = 1000.0      # a marker moved, the table of nine traces updated
PLOT_KINDS = {"logMagnitude": "log magnitude", "phase": "phase", "groupDelay": "group delay",
              "realImaginary": "real/imaginary", "vswr": "VSWR", "smith": "Smith chart"}

# The operations whose goal is formatting or parsing numbers.
NUMBER_GOALS = {"BuildTextLines": "formatting", "ParseTextLines": "parsing"}


def read_env(folder):
    env = {}
    path = folder / "env.txt"
    if path.exists():
        for line in path.read_text().splitlines():
            key, _, value = line.partition("=")
            env[key] = value
    return env


def read_benchmarks(path, memory_path=None):
    """{run name without '/real_time': {'median': entry, 'first': entry with the memory figures}}."""
    runs = {}
    if not path.exists():
        return runs
    if memory_path is not None and memory_path.exists():
        for entry in json.loads(memory_path.read_text())["benchmarks"]:
            if entry.get("run_type") != "aggregate":
                runs.setdefault(entry["run_name"].removesuffix("/real_time"), {})["first"] = entry
    for entry in json.loads(path.read_text())["benchmarks"]:
        name = entry["run_name"].removesuffix("/real_time")
        run = runs.setdefault(name, {})
        if entry.get("run_type") == "aggregate":
            if entry.get("aggregate_name") == "median":
                run["median"] = entry
        else:
            if entry.get("repetitions", 1) == 1:  # repeated runs carry wrong memory figures
                run.setdefault("first", entry)
            run.setdefault("median", entry)  # replaced by the aggregate when there is one
    return runs


def to_us(entry):
    """The call's time in µs: CPU time, except where the work is waiting for the disk.

    The machine may be shared with other work; for single-threaded work that does not
    wait, CPU time is what wall-clock time is on an idle machine. Saves on the normal file
    system wait for fsync, so there wall-clock time is the measure.
    """
    factor = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[entry.get("time_unit", "ns")]
    field = "real_time" if ".disk/" in entry["run_name"] or "StartUp" in entry["run_name"] else "cpu_time"
    return entry[field] * factor


def wall_us(entry):
    factor = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[entry.get("time_unit", "ns")]
    return entry["real_time"] * factor


def mb_per_s(entry):
    return entry["text_bytes"] / to_us(entry)  # bytes per microsecond = MB/s


def fmt_us(us):
    if us >= 10000:
        return f"{us / 1000:.1f} ms"
    if us >= 100:
        return f"{us:.0f} µs"
    return f"{us:.1f} µs"


def verdict(met):
    return "met" if met else "**not met**"


def trace_label(name):
    stimulus, _, factor = name.partition("x")
    return f"{stimulus} × {factor}"


def kept_heap_paragraph(runs, kept, out):
    """What fresh lists cost when the C library keeps freed heap: the kernel's new pages."""
    rows = []
    for name, run in kept.items():
        if "median" in run and name in runs and "median" in runs[name]:
            operation, trace, _ = name.split("/")
            rows.append(f"{operation} {trace_label(trace)}: {fmt_us(to_us(runs[name]['median']))} → "
                        f"{fmt_us(to_us(run['median']))}")
    if not rows:
        return
    out.append("Fresh lists cost what the kernel charges for fresh pages: releasing a long list hands its heap "
               "back to the kernel (the C library trims the top of the heap), and building the next one takes "
               "new, zeroed pages, which are slow on this virtual machine. The same benchmarks with the C "
               "library keeping 64 MiB of freed heap (MALLOC_TOP_PAD_, same binary, run right after): "
               + "; ".join(rows) + ". The programs leave the C library's defaults as they are.\n")


def core_section(runs, env, out):
    operations = []
    for name in runs:
        operation, trace, way = name.split("/")
        if (operation, trace) not in operations:
            operations.append((operation, trace))

    out.append("## Conversion core\n")
    out.append("Each operation of the core (*ours*) runs beside the *naive* way (snprintf with the "
               "exponent patched to three digits, strtod after setlocale(LC_NUMERIC, \"C\"), stdio, "
               "containers grown without reserve) and the *limit* (bare std::to_chars / "
               "std::from_chars over the same numbers into buffers allocated before the clock "
               "starts, memcpy for file images, plain system calls), in the same binary and run. "
               "Times are medians of one call, in CPU time except for saves on disk (wall-clock: they wait for "
               "fsync), so that other work on a shared machine does not count; MB/s are bytes of the text file "
               "(10^6 bytes per MB), the same count for all three ways. "
               "*Ours/naive* compares speeds (naive time / our time: 3× means three times as fast); *ours/limit* "
               "compares times (our time / the limit's: 1.5× means half as long again).\n")
    out.append("Traces are written as *stimulus values × factor*: 2001 × 1 is the largest "
               "memory-trace file (2001 lines), 2001 × 2 the largest trace with pairs (4002 lines, "
               "which only a text file can hold: the reader takes at most 2001 response values), "
               "1000 × 2 the largest memory-trace file with pairs, 65535 × 1 the longest text "
               "the parser takes.\n")
    out.append("Saves write the side file and the text file (or the memory-trace file) through a "
               "temporary file that is synced (fsync), renamed over the target, and whose folder is "
               f"synced: `.disk` runs on the normal file system ({env.get('disk_fs', '?')}), "
               f"`.tmpfs` on {env.get('tmpfs_fs', 'tmpfs')}, where syncing costs nothing. The naive "
               "way and the limit sync and rename as well, so that the comparison is of the same work.\n")

    out.append("Where the core builds a list of lines (BuildTextLines, OpenMemTrace), *ours* starts each call "
               "from an empty list, as Open in the window does, and the previous trace's lines are released on "
               "the clock; *reused* builds into the list of the previous call, whose strings keep their storage.\n")
    out.append("| Operation | Trace | Ours | MB/s | Reused | Naive | Limit | Ours/naive | Ours/limit | Goal |")
    out.append("|---|---|---:|---:|---:|---:|---:|---:|---:|---|")
    goals = []
    for operation, trace in operations:
        ways = {way: runs.get(f"{operation}/{trace}/{way}", {}).get("median")
                for way in ("ours", "ours-reused", "naive", "limit")}
        ours, reused, naive, limit = ways["ours"], ways["ours-reused"], ways["naive"], ways["limit"]
        if ours is None:
            continue
        speedup = to_us(naive) / to_us(ours) if naive else None
        of_limit = to_us(ours) / to_us(limit) if limit else None
        goal = ""
        kind = NUMBER_GOALS.get(operation)
        if kind and speedup and of_limit:
            met_naive = speedup >= FASTER_THAN_NAIVE
            met_limit = of_limit <= NEAR_LIMIT
            goal = f"≥{FASTER_THAN_NAIVE:g}×: {verdict(met_naive)}; ≤{NEAR_LIMIT:g}×: {verdict(met_limit)}"
            goals.append((f"{kind} ({operation}, {trace_label(trace)}) ≥ {FASTER_THAN_NAIVE:g}× faster than naive",
                          f"{speedup:.2f}×", met_naive))
            goals.append((f"{kind} ({operation}, {trace_label(trace)}) within {NEAR_LIMIT:g}× of the limit",
                          f"{of_limit:.2f}×", met_limit))
        if operation == "OpenMemTrace":
            met = to_us(ours) < OPEN_AND_BUILD_US
            goal = f"< 1 ms: {verdict(met)}"
            goals.append((f"open the largest memory-trace file and build its lines ({trace_label(trace)}) in under 1 ms",
                          f"{fmt_us(to_us(ours))} CPU, {fmt_us(wall_us(ours))} wall", met))
        out.append(f"| {operation} | {trace_label(trace)} | {fmt_us(to_us(ours))} | {mb_per_s(ours):.0f} | "
                   f"{fmt_us(to_us(reused)) if reused else '–'} | {fmt_us(to_us(naive)) if naive else '–'} | {fmt_us(to_us(limit)) if limit else '–'} | "
                   f"{f'{speedup:.2f}×' if speedup else '–'} | {f'{of_limit:.2f}×' if of_limit else '–'} | {goal} |")
    out.append("")
    kept_heap_paragraph(runs, env.get("kept_heap", {}), out)

    out.append("### Memory\n")
    out.append("Peak heap during one call, counted by a replaced operator new in the benchmark binary "
               "(what the C library takes with malloc, such as stdio buffers, is not counted), with the "
               "inputs built beforehand and the outputs included. *Per line* divides by the data lines; "
               "*× text* divides by the text file's size, so that one more copy of the whole text in "
               "8 bits would add 1, in wide characters about 4.\n")
    out.append("| Operation | Trace | Ours peak | Per line | × text | Allocations | Naive peak | Limit peak |")
    out.append("|---|---|---:|---:|---:|---:|---:|---:|")
    for operation, trace in operations:
        first = {way: runs.get(f"{operation}/{trace}/{way}", {}).get("first") for way in ("ours", "naive", "limit")}
        ours = first["ours"]
        if ours is None or "max_bytes_used" not in ours:
            continue
        peak = ours["max_bytes_used"]
        naive_peak = first["naive"].get("max_bytes_used") if first["naive"] else None
        limit_peak = first["limit"].get("max_bytes_used") if first["limit"] else None
        out.append(f"| {operation} | {trace_label(trace)} | {peak / 1024:.0f} KiB | {peak / ours['lines']:.0f} B | "
                   f"{peak / ours['text_bytes']:.2f} | {ours.get('allocs_per_iter', 0):.0f} | "
                   f"{f'{naive_peak / 1024:.0f} KiB' if naive_peak is not None else '–'} | "
                   f"{f'{limit_peak / 1024:.0f} KiB' if limit_peak is not None else '–'} |")
    out.append("")
    return goals


def window_section(runs, startup_lines, out):
    goals = []
    if not runs:
        return goals
    out.append("## Window (Qt, offscreen)\n")
    out.append("*Open* runs the Open command through the main frame, its dialog answered by a scripted "
               "prompt, until the trace's text is in the edit control; *setPlainText* is "
               "QPlainTextEdit::setPlainText of the same text alone, on the same edit control in the same "
               "shown main window (same font, size and wrapping). Rows marked "
               "*+ events* also let the event loop lay out and paint before the clock stops.\n")
    out.append("*Heap* is the peak counted by operator new from before the main window was made through the "
               "Opens (so the data set of the shown trace counts for Open, not for setPlainText), with the "
               "allocations per Open. Qt's text document allocates with new; QString's data, allocated with "
               "malloc, is not counted.\n")
    out.append("| Trace | Open | setPlainText | Open / setPlainText | Goal ≤ 1.5× | Heap, Open | Heap, setPlainText |")
    out.append("|---|---:|---:|---:|---|---:|---:|")
    for name, run in runs.items():
        parts = name.split("/")
        if parts[0] != "WindowOpen" or not parts[2].startswith("ours"):
            continue
        suffix = parts[2].removeprefix("ours")
        baseline = runs.get(f"{parts[0]}/{parts[1]}/setPlainText{suffix}", {}).get("median")
        ours = run["median"]
        if baseline is None:
            continue
        ratio = to_us(ours) / to_us(baseline)
        met = ratio <= WINDOW_OPEN_RATIO
        stimulus_factor, _, kind = parts[1].partition(".")
        label = f"{trace_label(stimulus_factor)} (.{kind}, {ours['lines']:.0f} lines){' + events' if suffix else ''}"
        goals.append((f"window Open of {label} within {WINDOW_OPEN_RATIO:g}× of setPlainText", f"{ratio:.2f}×", met))
        heap = []
        for first in (run.get("first"), runs.get(f"{parts[0]}/{parts[1]}/setPlainText{suffix}", {}).get("first")):
            if first and "max_bytes_used" in first:
                heap.append(f"{first['max_bytes_used'] / 1024:.0f} KiB, {first.get('allocs_per_iter', 0):.0f} allocations")
            else:
                heap.append("–")
        out.append(f"| {label} | {fmt_us(to_us(ours))} | {fmt_us(to_us(baseline))} | {ratio:.2f}× | {verdict(met)} | "
                   f"{heap[0]} | {heap[1]} |")
    out.append("")

    startup = runs.get("StartUp/in-process", {}).get("median")
    launches = []
    mains = []
    for line in startup_lines:
        fields = dict(field.split("=", 1) for field in line.split())
        if fields.get("shown") == "1":
            launches.append(float(fields["since_launch_ms"]))
            mains.append(float(fields["since_main_ms"]))
    out.append("Start-up to the first shown window, offscreen:\n")
    if launches:
        out.append(f"- whole process, from the launch to the window shown (median of {len(launches)} runs): "
                   f"{statistics.median(launches):.0f} ms, of which {statistics.median(mains):.0f} ms from main() on;")
    if startup:
        out.append(f"- in one process, creating the application's frame and showing it (no QApplication, no "
                   f"loading): {to_us(startup) / 1000:.1f} ms.")
    out.append("")
    return goals


def text_check_section(runs, out):
    goals = []
    whole = runs.get("TextCheck/65535x1/whole-text", {}).get("median")
    if whole is None:
        return goals
    out.append("## Live checks\n")
    out.append("The line model behind the live checks (core/text_check.h) on the longest text the parser takes, "
               "65535 data lines. Each row is one call as the window makes it, followed by what the window "
               "asks afterwards: the status text and the problems of a screenful (50 lines) around the edit. "
               "*keystroke* types a character into a line in the middle (and the next one takes it back); "
               "*enter-backspace* splits that line and joins it again, which moves every line after it; "
               "*whole-text* reads the whole text again, as a model without edits would on every keystroke; "
               "*parse-only* is ParseTextLines on the same lines, what a Save spends on them. The window's "
               "own share of a keystroke (margin and underlines) is measured with the window.\n")
    out.append("| Call | Time | Whole text / call |")
    out.append("|---|---:|---:|")
    for way in ("keystroke", "enter-backspace", "whole-text", "parse-only"):
        entry = runs.get(f"TextCheck/65535x1/{way}", {}).get("median")
        if entry is None:
            continue
        ratio = to_us(whole) / to_us(entry)
        out.append(f"| {way} | {fmt_us(to_us(entry))} | {ratio:.0f}× |")
        keystroke = {"keystroke": "a typed character", "enter-backspace": "a line split or joined"}.get(way)
        if keystroke:
            goals.append((f"live check of {keystroke} in 65535 lines under {KEYSTROKE_US / 1000:g} ms (core part)",
                          fmt_us(to_us(entry)), to_us(entry) < KEYSTROKE_US))
            goals.append((f"live check of {keystroke} ≥ {KEYSTROKE_CHEAPER:g}× cheaper than checking the whole text",
                          f"{ratio:.0f}×", ratio >= KEYSTROKE_CHEAPER))
    out.append("")
    return goals


PLOT_CHARTS = ("log-magnitude", "phase", "group-delay", "real-imaginary", "vswr", "smith")
PLOT_TRACES = ("2001x1", "1001x2", "65535x1")


def plot_section(runs, out):
    goals = []
    traces = [t for t in PLOT_TRACES if any(f"PlotRefresh/{t}/{c}" in runs for c in PLOT_CHARTS)]
    if not traces:
        return goals
    out.append("## Plot (Qt-free share)\n")
    out.append("A refresh of the plot after a typed character in a line in the middle (the next one takes it "
               "back): the line model reads that line again (TextCheck::Replace), hands over its data lines, "
               "and the chart's curves, series, axis ranges and ticks and its pixel polylines for a 1200 × 800 "
               "image are built anew (plot/). Frequency charts keep at most the first, lowest, highest and last "
               "point of each pixel column; the Smith chart keeps every point. The painting of those polylines "
               "is measured with the window. Traces as stimulus values × values per frequency.\n")
    out.append("| Chart | " + " | ".join(trace_label(t) for t in traces) + " |")
    out.append("|---|" + "---:|" * len(traces))
    worst = {}
    for chart in PLOT_CHARTS:
        cells = []
        for trace in traces:
            entry = runs.get(f"PlotRefresh/{trace}/{chart}", {}).get("median")
            if entry is None:
                cells.append("–")
                continue
            us = to_us(entry)
            worst[trace] = max(worst.get(trace, 0.0), us)
            cells.append(f"{fmt_us(us)} ({entry.get('drawn_points', 0):.0f} points)")
        out.append(f"| {chart} | " + " | ".join(cells) + " |")
    for trace in traces:
        if trace in worst:
            goals.append((f"plot refresh after an edit, {trace_label(trace)}, every chart, under "
                          f"{FRAME_US / 1000:g} ms (Qt-free share)", fmt_us(worst[trace]), worst[trace] < FRAME_US))
    out.append("")
    return goals


def plot_window_section(runs, out):
    goals = []
    if not runs:
        return goals
    out.append("## Plot in the window\n")
    out.append("`qelcorvane_bench_plot_window`, offscreen, the window with a trace open and its plot beside the "
               "text. *Paint* is the whole chart of a kind (axes, grid, labels, curves, marker, legend, readout) "
               "painted into a 1200 × 800 image; *limit* is a bare QPainter::drawPolyline of every point of the "
               "same chart, mapped before the clock starts, into the same image, with the pen the chart takes for that "
               "many points (1.5 px, smoothed; a plain 1 px pen past 2.5 points per pixel column on a frequency chart, and on the Smith chart where its points stand under a pixel apart on average). *Refresh* is "
               "what the window does after a one-line edit: the edit with its live check, reading the text's "
               "points again, computing the chart and painting it. The chart draws a long trace as at most first, "
               "minimum, maximum and last per pixel column (frequency charts), and both it and the bare polyline "
               "leave out a point within half a pixel of the one before, so the bare polyline of 65535 points is "
               "short and its ratio is no goal. The backdrop (grid, axes, labels) is drawn once per size, range "
               "and palette and copied after that. Medians, CPU time of the process.\n")
    out.append("| Chart | Lines | Paint | Limit | Paint/limit | Refresh | Goal |")
    out.append("|---|---:|---:|---:|---:|---:|---|")
    for trace in ("2001x1", "65535x1"):
        for key, label in PLOT_KINDS.items():
            paint = runs.get(f"PlotPaint/{key}/{trace}/ours", {}).get("median")
            limit = runs.get(f"PlotPaint/{key}/{trace}/limit", {}).get("median")
            refresh = runs.get(f"PlotRefresh/{key}/{trace}/ours", {}).get("median")
            if paint is None or limit is None or refresh is None:
                continue
            ratio = to_us(paint) / to_us(limit)
            lines = trace.partition("x")[0]
            met_refresh = to_us(refresh) < PLOT_FRAME_US
            verdicts = [f"refresh {verdict(met_refresh)}"]
            goals.append((f"plot refresh after a one-line edit, {label}, {lines} lines, under "
                          f"{PLOT_FRAME_US / 1000:g} ms", fmt_us(to_us(refresh)), met_refresh))
            if trace == "2001x1":
                met_ratio = ratio <= NEAR_LIMIT
                verdicts.append(f"paint {verdict(met_ratio)}")
                goals.append((f"plot paint, {label}, {lines} lines, within {NEAR_LIMIT:g}× of a bare drawPolyline",
                              f"{ratio:.2f}×", met_ratio))
            out.append(f"| {label} | {lines} | {fmt_us(to_us(paint))} | {fmt_us(to_us(limit))} | {ratio:.2f}× | "
                       f"{fmt_us(to_us(refresh))} | {', '.join(verdicts)} |")
    out.append("")
    return goals


def compare_window_section(runs, out):
    goals = []
    if not runs:
        return goals
    out.append("## Traces compared in the window\n")
    out.append("`qelcorvane_bench_compare_window`, offscreen, the window with a trace of 2001 points open and eight "
               "overlays of 2001 points beside it (the trace scaled and turned, as Touchstone files). *Paint* is the "
               "whole chart painted into a 1200 × 800 image as the window paints it again: the backdrop and the "
               "overlays, which an edit leaves as they are, copied from the image they were drawn into; *cold* "
               "draws all of it anew each time; *limit* is a bare QPainter::drawPolyline of the same nine curves, "
               "mapped before the clock starts, each with the chart's pen (colour, dash, width, plain or smoothed). "
               "*Refresh* is a one-line edit with its live check, the points read again, the chart computed and "
               "painted: *digit* types a digit of a mantissa, which leaves the axes; *rescale* the line's last "
               "character, an exponent's digit, which moves the dB chart's value axis so that the overlays are "
               "drawn anew too. *Marker move* is one of eight markers moved and the table of nine traces worked "
               "out: by the plot library alone, and through the plot with its table widget filled. Medians, CPU "
               "time of the process.\n")
    out.append("| Chart | Paint | Cold | Limit | Paint/limit | Cold/limit | Refresh, digit | Refresh, rescale | Goal |")
    out.append("|---|---:|---:|---:|---:|---:|---:|---:|---|")
    for key, label in PLOT_KINDS.items():
        name = f"{key}/2001x9"
        paint = runs.get(f"ComparePaint/{name}/ours", {}).get("median")
        cold = runs.get(f"ComparePaint/{name}/cold", {}).get("median")
        limit = runs.get(f"ComparePaint/{name}/limit", {}).get("median")
        digit = runs.get(f"CompareRefresh/{name}/digit", {}).get("median")
        rescale = runs.get(f"CompareRefresh/{name}/rescale", {}).get("median")
        if None in (paint, cold, limit, digit, rescale):
            continue
        ratio = to_us(paint) / to_us(limit)
        slowest = max(to_us(digit), to_us(rescale))
        met_ratio = ratio <= NEAR_LIMIT
        met_refresh = slowest < PLOT_FRAME_US
        goals.append((f"plot with eight overlays, refresh after a one-line edit, {label}, 2001 points each, under "
                      f"{PLOT_FRAME_US / 1000:g} ms", fmt_us(slowest), met_refresh))
        goals.append((f"plot with eight overlays, paint, {label}, within {NEAR_LIMIT:g}× of bare drawPolylines of "
                      "its nine curves", f"{ratio:.2f}×", met_ratio))
        out.append(f"| {label} | {fmt_us(to_us(paint))} | {fmt_us(to_us(cold))} | {fmt_us(to_us(limit))} | "
                   f"{ratio:.2f}× | {to_us(cold) / to_us(limit):.2f}× | {fmt_us(to_us(digit))} | "
                   f"{fmt_us(to_us(rescale))} | refresh {verdict(met_refresh)}, paint {verdict(met_ratio)} |")
    out.append("")
    table = runs.get("MarkerMove/table/2001x9", {}).get("median")
    window = runs.get("MarkerMove/window/2001x9", {}).get("median")
    if table is not None and window is not None:
        met = to_us(window) < MARKER_MOVE_US
        goals.append((f"a marker moved, the table of nine traces updated, under {MARKER_MOVE_US / 1000:g} ms",
                      f"{fmt_us(to_us(table))} (plot library), {fmt_us(to_us(window))} (with the table widget)", met))
        out.append("| Marker move | Plot library | With the table widget | Goal < 1 ms |")
        out.append("|---|---:|---:|---|")
        out.append(f"| 8 markers, 9 traces of 2001 points | {fmt_us(to_us(table))} | {fmt_us(to_us(window))} | "
                   f"{verdict(met)} |")
        out.append("")
    return goals


PREVIEW_OPERATIONS = {"gain": "Gain (-3 dB, -2.5 dB)", "delay": "Delay (-400 ps, -380 ps)",
                      "smooth": "Smooth (5 %, 10 %)", "resample": "Resample (1001, 2001 points)"}


def trace_preview_section(runs, out):
    goals = []
    if not runs:
        return goals
    out.append("## Trace menu in the window\n")
    out.append("`qelcorvane_bench_trace_preview`, offscreen, the window with a trace open and its plot beside the "
               "text, the operation's dialog opened by the menu command. *Preview* is what follows a change of the "
               "dialog's field (alternating between the two values named): the field read, the operation applied "
               "to the shown trace, the result checked as a text would hold it, its curves handed to the plot, and "
               "the chart computed and painted into a 1200 × 800 image. *Apply* is OK: the text read as a Save "
               "reads it, the operation applied, the data lines built and put in place as one undo step with the "
               "live checks, and Undo. Medians, CPU time of the process.\n")
    out.append("| Operation | Lines | Preview, log magnitude | Preview, Smith chart | Apply and Undo | Goal |")
    out.append("|---|---:|---:|---:|---:|---|")
    for key, label in PREVIEW_OPERATIONS.items():
        trace = "2001x1"
        previews = [runs.get(f"TracePreview/{key}/{kind}/{trace}", {}).get("median")
                    for kind in ("logMagnitude", "smith")]
        apply = runs.get(f"TraceApply/{key}/{trace}", {}).get("median")
        if None in previews or apply is None:
            continue
        slowest = max(to_us(entry) for entry in previews)
        met = slowest < PLOT_FRAME_US
        goals.append((f"Trace menu preview refresh, {label}, 2001 points, under {PLOT_FRAME_US / 1000:g} ms",
                      fmt_us(slowest), met))
        out.append(f"| {label} | 2001 | {fmt_us(to_us(previews[0]))} | {fmt_us(to_us(previews[1]))} | "
                   f"{fmt_us(to_us(apply))} | preview {verdict(met)} |")
    out.append("")
    return goals


def cli_section(lines, out):
    goals = []
    if not lines:
        return goals
    runs = {}
    for line in lines:
        fields = dict(field.split("=", 1) for field in line.split())
        user, sys_ = (float(x) for x in fields["user_sys_s"].split(","))
        runs.setdefault(fields["where"], []).append((int(fields["wall_ms"]) / 1000, user, sys_, int(fields["files"])))
    out.append("## Command line\n")
    out.append("`qelcorvane-convert --quiet to-text` on a folder of copies of the largest memory-trace file "
               "(2001 points), one process for all files, each writing a text file and its side file "
               "atomically (a temporary file renamed over the target). The files are new, so the batch syncs "
               "them once per file system at its end (syncfs) before it reports success; a file that replaces "
               "an existing one is synced on its own before the rename, as the window's saves always are. "
               "Whole-process wall time, median of the runs; the outputs are removed before each run.\n")
    out.append("| Folder on | Files | Wall | User | System | Goal < 2 s |")
    out.append("|---|---:|---:|---:|---:|---|")
    for where, samples in runs.items():
        wall = statistics.median(s[0] for s in samples)
        user = statistics.median(s[1] for s in samples)
        sys_ = statistics.median(s[2] for s in samples)
        met = wall < CLI_SECONDS
        goals.append((f"{samples[0][3]} largest traces to text on {where} in under {CLI_SECONDS:g} s",
                      f"{wall:.2f} s", met))
        out.append(f"| {where} | {samples[0][3]} | {wall:.2f} s | {user:.2f} s | {sys_:.2f} s | {verdict(met)} |")
    out.append("")
    return goals


OPERATION_US = 100.0  # one operation of the analysis library on a 2001-point trace
PHASE_KEPT_DEG = 1.0  # resampling a 2 ns line from 100 MHz to 10 MHz steps keeps the phase within this


def analysis_section(runs, out):
    """The analysis library's operations, comparison, measurement and limit check on 2001 points,
    and the phase error of resampling with and without the fitted delay."""
    goals = []
    rows = []
    for name, run in runs.items():
        parts = name.split("/")
        if parts[0] in ("Operation", "Compare", "Measure", "LimitCheck") and "median" in run:
            rows.append((parts[0], parts[1], parts[2], to_us(run["median"])))
    if not rows:
        return goals
    out.append("## Analysis: operations, comparison, measurement, limit check\n")
    out.append("The analysis library (Qt-free, what `transform`, `compare`, `measure`, `check --limits` and the "
               "window's Trace menu, markers and limit lines call) on one trace of 2001 points: each operation "
               "as `ApplyOperation` runs it (the trace checked, the result made and checked finite), a "
               "comparison with a reference on the same frequencies and with one of a quarter of the points "
               "interpolated keeping phase, a -3 dB bandwidth, a mask of four rows. Median CPU time of one "
               "call.\n")
    out.append("| What | Name | Trace | Time | Goal |")
    out.append("|---|---|---|---:|---|")
    for kind, what, trace, micros in rows:
        goal = f"< {OPERATION_US:g} µs: {verdict(micros < OPERATION_US)}" if kind == "Operation" else "–"
        out.append(f"| {kind} | {what} | {trace} | {micros:.1f} µs | {goal} |")
    out.append("")
    operations = [(micros, what) for kind, what, _, micros in rows if kind == "Operation"]
    if operations:
        slowest, name = max(operations)
        goals.append((f"each operation of `transform` on a 2001-point trace under {OPERATION_US:g} µs",
                      f"slowest {slowest:.0f} µs ({name})", slowest < OPERATION_US))
    for name, run in runs.items():
        if name.startswith("ResamplePhaseError/") and "median" in run:
            entry = run["median"]
            kept, plain = entry.get("kept_phase_error_deg"), entry.get("plain_phase_error_deg")
            if kept is None or plain is None:
                continue
            out.append("Resampling keeps phase: the reflection of an open, slightly lossy 2 ns line (4 ns there "
                       "and back) sampled every 100 MHz from 100 MHz to 3 GHz and resampled to 10 MHz steps, "
                       "against its exact values: "
                       "the largest phase error with the fitted delay taken out before the straight-line "
                       "interpolation and put back after (`--resample`), and with plain interpolation of real "
                       "and imaginary parts.\n")
            out.append("| Resampling | Largest phase error | Goal |")
            out.append("|---|---:|---|")
            met = kept < PHASE_KEPT_DEG
            goals.append((f"resampling a 2 ns line to 10 MHz steps within {PHASE_KEPT_DEG:g}° of phase",
                          f"{kept:.2g}°", met))
            out.append(f"| keeping phase (`--resample`) | {kept:.2g}° | < {PHASE_KEPT_DEG:g}°: {verdict(met)} |")
            out.append(f"| plain real/imaginary | {plain:.1f}° | – |")
            out.append("")
    return goals


def exchange_seconds(runs):
    """{(job, place): (median seconds, files)} of the exchange benchmark's runs."""
    jobs = {"ImportTouchstone": "import", "ExportTouchstone": "export", "CompareTraces": "compare",
            "TransformDivide": "transform", "CopyFloor": "floor"}
    seconds = {}
    for name, run in runs.items():
        job, size = name.split("/")[:2]
        if job in jobs and "median" in run:
            place = size.split(".")[-1]
            seconds[(jobs[job], place)] = (
                run["median"]["real_time"] * {"ms": 1e-3, "s": 1.0}.get(run["median"].get("time_unit"), 1e-9),
                int(run["median"].get("files", 0)))
    return seconds


def script_seconds(lines, place):
    """{(job, place): [seconds of each run]} of bench/import_export_skrf.py's lines."""
    script = {}
    for line in lines:
        job, *fields = line.split()
        values = dict(field.split("=", 1) for field in fields)
        script.setdefault((job, place), []).append(float(values["seconds"]))
    return script


def exchange_section(runs, script_lines, tmpfs_runs, tmpfs_script_lines, out):
    """The import, export, compare and transform jobs beside bench/import_export_skrf.py's runs of the same."""
    goals = []
    done = {"import": "Touchstone files imported", "export": "traces exported as Touchstone",
            "compare": "traces compared with one", "transform": "traces divided by one (transform)"}
    ours = exchange_seconds(runs) | exchange_seconds(tmpfs_runs)
    if not ours:
        return goals
    script = script_seconds(script_lines, "disk") | script_seconds(tmpfs_script_lines, "tmpfs")
    out.append("## Exchange formats and analysis: import, export, compare, transform\n")
    out.append("One process doing what `qelcorvane-convert import` and `export -f touchstone` do (their "
               "commands, run in the benchmark's process, quiet): Touchstone 1 files of 2001 points read and "
               "written as memory-trace files, and memory-trace files of 2001 points written as Touchstone, "
               "into an emptied folder on the normal file system, as one batch whose single sync at the end "
               "is timed too; `compare FIRST *.mt1` (its lines to /dev/null) and `transform --divide FIRST "
               "--output-dir DIR *.mt1` on the 1000 memory-trace files; transform on the disk and again on "
               "tmpfs, where the sync waits for no device. transform reads and divides the next files on a second thread "
               "while it saves one. Beside it, in the same run, "
               "`bench/import_export_skrf.py` does the same jobs on "
               "the same files with numpy and scikit-rf (Debian's python3-scikit-rf), timed from its first "
               "read to its `os.sync()`, Python's start-up and the import of scikit-rf not counted. "
               "Wall time, median of the runs.\n")
    out.append("| Job | Files | On | Ours | Python, scikit-rf | Faster | Goal |")
    out.append("|---|---:|---|---:|---:|---:|---|")
    for job in ("import", "export", "compare", "transform"):
        for place in ("disk", "tmpfs"):
            if (job, place) not in ours:
                continue
            faster = EXCHANGE_FASTER if job in ("import", "export") else ANALYSIS_FASTER
            seconds, files = ours[(job, place)]
            theirs = statistics.median(script[(job, place)]) if (job, place) in script else None
            ratio = theirs / seconds if theirs else None
            met = seconds < EXCHANGE_SECONDS and (ratio is None or ratio >= faster)
            goals.append((f"{files} {done[job]} on {place} in under {EXCHANGE_SECONDS:g} s, {faster:g}× the "
                          "Python script", f"{seconds:.2f} s, {ratio:.0f}×" if ratio else f"{seconds:.2f} s", met))
            out.append(f"| {job} | {files} | {place} | {seconds:.3f} s | "
                       + (f"{theirs:.2f} s | {ratio:.1f}× |" if ratio else "– | – |")
                       + f" < {EXCHANGE_SECONDS:g} s, ≥ {faster:g}×: {verdict(met)} |")
    out.append("")
    floors = [(place, ours[("floor", place)]) for place in ("disk", "tmpfs") if ("floor", place) in ours]
    if floors:
        out.append("The floor of the file work alone: each memory-trace file read whole and saved under its name as "
                   "a new file (unnamed until written, then linked), with plain system calls, no arithmetic and "
                   "no checks, one file after the other, then one sync. No program that reads and saves these "
                   "files one after the other, as the script does, takes less; *Python ÷ floor* is the most any "
                   "such program could be faster than the script's transform.\n")
        out.append("| On | Files | Floor | Python's transform ÷ floor | transform ÷ floor |")
        out.append("|---|---:|---:|---:|---:|")
        for place, (seconds, files) in floors:
            theirs = statistics.median(script[("transform", place)]) if ("transform", place) in script else None
            mine = ours.get(("transform", place))
            out.append(f"| {place} | {files} | {seconds:.3f} s | " + (f"{theirs / seconds:.1f}× |" if theirs else "– |")
                       + (f" {mine[0] / seconds:.2f} |" if mine else " – |"))
        out.append("")
    return goals


MEMORY_MIB = 64


def memory_section(lines, out):
    """The peak resident set of each command on the largest hostile inputs."""
    goals = []
    runs = []
    for line in lines:
        command = line.split('"')[1]
        values = dict(field.split("=", 1) for field in line.split('"')[2].split())
        runs.append((command, int(values["status"]), int(values["peak_kib"])))
    if not runs:
        return goals
    out.append("## Command line: memory on hostile inputs\n")
    out.append("`bench/memory_bench.cpp` makes the largest inputs the readers take (16 MiB each): a CITIfile "
               "whose one SEG line names 4.19 million points, Touchstone and CSV files of about two million "
               "tiny records, a text of 65535 data lines that each warn three times, a text of the longest "
               "lines a text keeps (8 Mi characters), and runs each command on them as a process of its own. "
               "Peak resident set as the kernel reports it when the process ends (`ru_maxrss`); exit status 1 "
               "is a refusal (more than 2001 points, for instance).\n")
    out.append(f"| Command | Exit status | Peak resident set | Goal < {MEMORY_MIB} MiB |")
    out.append("|---|---:|---:|---|")
    worst = 0
    for command, status, peak in runs:
        worst = max(worst, peak)
        out.append(f"| `{command}` | {status} | {peak / 1024:.1f} MiB | {verdict(peak < MEMORY_MIB * 1024)} |")
    out.append("")
    goals.append((f"Peak memory of every command on inputs of up to 16 MiB under {MEMORY_MIB} MiB",
                  f"{worst / 1024:.1f} MiB at most", worst < MEMORY_MIB * 1024))
    return goals


def main():
    folder = Path(sys.argv[1])
    env = read_env(folder)
    out = ["# Performance", "",
           "Measured by `bash scripts/bench.sh`, which builds the benchmarks (the `benchmarks` preset: "
           "Release), runs them and writes this page. The goals are the project's own; the benchmarks "
           "report them and assert nothing. CI compiles them but does not run them.", "",
           f"Machine: {env.get('cpu', '?')}, {env.get('cores', '?')} cores, {env.get('memory_gib', '?')} GiB; "
           f"Linux {env.get('kernel', '?')}; {env.get('compiler', '?')}. Run {env.get('date', '?')}; "
           f"load average (1, 5, 15 min) {env.get('load_before', '?')} before and {env.get('load_after', '?')} after "
           f"(waited {env.get('waited_s', '0')} s for a quiet machine). "
           f"Each benchmark ran {env.get('repetitions', '?')} times; the tables show the medians.", ""]
    body = []
    env["kept_heap"] = read_benchmarks(folder / "core-kept-heap.json")
    goals = core_section(read_benchmarks(folder / "core.json", folder / "core-memory.json"), env, body)
    startup = (folder / "startup.txt").read_text().splitlines() if (folder / "startup.txt").exists() else []
    goals += window_section(read_benchmarks(folder / "window.json", folder / "window-memory.json"), startup, body)
    goals += text_check_section(read_benchmarks(folder / "text-check.json"), body)
    goals += plot_section(read_benchmarks(folder / "plot.json"), body)
    goals += plot_window_section(read_benchmarks(folder / "plot-window.json"), body)
    goals += trace_preview_section(read_benchmarks(folder / "trace-preview.json"), body)
    goals += compare_window_section(read_benchmarks(folder / "compare-window.json"), body)
    goals += analysis_section(read_benchmarks(folder / "analysis.json"), body)
    cli = (folder / "cli.txt").read_text().splitlines() if (folder / "cli.txt").exists() else []
    goals += cli_section(cli, body)
    script = (folder / "exchange-skrf.txt").read_text().splitlines() if (folder / "exchange-skrf.txt").exists() else []
    tmpfs_script = ((folder / "exchange-skrf-tmpfs.txt").read_text().splitlines()
                    if (folder / "exchange-skrf-tmpfs.txt").exists() else [])
    goals += exchange_section(read_benchmarks(folder / "exchange.json"), script,
                              read_benchmarks(folder / "exchange-tmpfs.json"), tmpfs_script, body)
    memory = (folder / "memory.txt").read_text().splitlines() if (folder / "memory.txt").exists() else []
    goals += memory_section(memory, body)

    out.append("## Goals\n")
    out.append("| Goal | Measured | |")
    out.append("|---|---:|---|")
    for text, measured, met in goals:
        out.append(f"| {text} | {measured} | {verdict(met)} |")
    out.append("")
    out += body
    out.append("## Reproduce\n")
    out.append("```sh\nbash scripts/bench.sh            # build, wait for a quiet machine, run, write this page\n"
               "build-bench/bench/qelcorvane_bench_core --benchmark_filter=ParseTextLines   # one group by hand\n"
               "QELCORVANE_BENCH_DIR=/tmp/x build-bench/bench/qelcorvane_bench_exchange   # import, export, compare, transform; inputs in /tmp/x/exchange\n"
               "python3 bench/import_export_skrf.py /tmp/x/exchange/touchstone /tmp/x/exchange/traces /tmp/x/skrf\n"
               "QELCORVANE_BENCH_DIR=/dev/shm/x QELCORVANE_BENCH_PLACE=tmpfs build-bench/bench/qelcorvane_bench_exchange "
               "--benchmark_filter='Transform|Copy'\n"
               "python3 bench/import_export_skrf.py /dev/shm/x/exchange/touchstone /dev/shm/x/exchange/traces /dev/shm/x/skrf transform\n```\n")
    out.append("The raw results (Google Benchmark JSON and the start-up and command-line timings) stay in "
               "`build-bench/bench-results/`.")
    print("\n".join(out))


if __name__ == "__main__":
    main()
