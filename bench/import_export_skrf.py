#!/usr/bin/env python3
"""The import, export, compare and transform jobs of qelcorvane-convert, done the short way with
numpy and scikit-rf.

    python3 bench/import_export_skrf.py TOUCHSTONE_DIR TRACES_DIR OUT_DIR [JOB...]

import: every TOUCHSTONE_DIR/*.s1p read by scikit-rf and written as a memory-trace file
        (OUT_DIR/import/NAME.mt1) with the instrument header of the first trace in TRACES_DIR;
export: every TRACES_DIR/*.mt1 read with numpy and written by scikit-rf as Touchstone
        (OUT_DIR/export/NAME.s1p);
compare: every TRACES_DIR/*.mt1 against the first, as scikit-rf networks: the largest
        difference in dB, in wrapped degrees and of |x - r|, each with its frequency, one line
        each (as `compare` prints them, into OUT_DIR/compare.txt);
transform: every TRACES_DIR/*.mt1 divided by the first (scikit-rf's network division) and
        written as a memory-trace file (OUT_DIR/transform/NAME.mt1) with its own header.
JOB names the jobs to run (import, export, compare, transform); without one, all run.
Each job ends with a sync, as the command line's batch does. Prints one line per job,
"<job> files=<n> seconds=<time>", timed from the first file read to the sync; Python's
start-up and the import of scikit-rf are not counted.
"""
import contextlib
import io
import os
import struct
import sys
import time
from pathlib import Path

import numpy as np

with contextlib.redirect_stdout(io.StringIO()), contextlib.redirect_stderr(io.StringIO()):
    import skrf  # says that it has no matplotlib

HEADER_SIZE_OFFSET = 891   # uHdrSize: the header's length minus 891
TRACE_HEADER = struct.Struct("<6H")  # stimulus and response counts, two reserved, the element sizes


def header_bytes(trace):
    data = trace.read_bytes()
    (size,) = struct.unpack_from("<I", data, HEADER_SIZE_OFFSET)
    return data[: size + HEADER_SIZE_OFFSET]


def import_job(touchstone_dir, header, out_dir):
    files = sorted(touchstone_dir.glob("*.s1p"))
    for path in files:
        network = skrf.Network(str(path))
        s11 = network.s[:, 0, 0].astype(np.complex64)
        count = len(network.f)
        with open(out_dir / (path.stem + ".mt1"), "wb") as out:
            out.write(header)
            out.write(TRACE_HEADER.pack(count, count, 0, 0, 8, 8))
            out.write(s11.tobytes())
            out.write(network.f.astype("<f8").tobytes())
    os.sync()
    return len(files)


def read_trace(path):
    """A memory-trace file as its header bytes and a scikit-rf network of its values."""
    data = path.read_bytes()
    (size,) = struct.unpack_from("<I", data, HEADER_SIZE_OFFSET)
    offset = size + HEADER_SIZE_OFFSET
    stimulus_count, response_count, _, _, _, _ = TRACE_HEADER.unpack_from(data, offset)
    header = data[:offset]
    offset += TRACE_HEADER.size
    response = np.frombuffer(data, dtype="<c8", count=response_count, offset=offset)
    stimulus = np.frombuffer(data, dtype="<f8", count=stimulus_count, offset=offset + 8 * response_count)
    network = skrf.Network(frequency=skrf.Frequency.from_f(stimulus, unit="hz"),
                           s=response.astype(np.complex128), z0=50, name=path.stem)
    return header, network


def write_trace(path, header, network):
    values = network.s[:, 0, 0].astype(np.complex64)
    count = len(network.f)
    with open(path, "wb") as out:
        out.write(header)
        out.write(TRACE_HEADER.pack(count, count, 0, 0, 8, 8))
        out.write(values.tobytes())
        out.write(network.f.astype("<f8").tobytes())


def export_job(traces_dir, out_dir):
    files = sorted(traces_dir.glob("*.mt1"))
    for path in files:
        _, network = read_trace(path)
        network.write_touchstone(filename=path.stem, dir=str(out_dir))
    os.sync()
    return len(files)


def compare_job(traces_dir, out_dir):
    files = sorted(traces_dir.glob("*.mt1"))
    _, reference = read_trace(files[0])
    with open(out_dir / "compare.txt", "w") as report:
        for path in files:
            _, network = read_trace(path)
            db = network.s_db[:, 0, 0] - reference.s_db[:, 0, 0]
            degrees = (network.s_deg[:, 0, 0] - reference.s_deg[:, 0, 0] + 180.0) % 360.0 - 180.0
            absolute = np.abs(network.s[:, 0, 0] - reference.s[:, 0, 0])
            i, j, k = np.argmax(np.abs(db)), np.argmax(np.abs(degrees)), np.argmax(absolute)
            report.write(f"{path.name}: max {db[i]:.3f} dB at {network.f[i] / 1e9:.3f} GHz, "
                         f"max {degrees[j]:.2f} deg at {network.f[j] / 1e9:.3f} GHz, max |diff| {absolute[k]:.3g}\n")
    return len(files)


def transform_job(traces_dir, out_dir):
    files = sorted(traces_dir.glob("*.mt1"))
    _, reference = read_trace(files[0])
    for path in files:
        header, network = read_trace(path)
        write_trace(out_dir / path.name, header, network / reference)
    os.sync()
    return len(files)


def timed(job, *arguments):
    start = time.perf_counter()
    count = job(*arguments)
    return count, time.perf_counter() - start


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    touchstone_dir, traces_dir, out_dir = (Path(argument) for argument in sys.argv[1:4])
    jobs = {"import": import_job, "export": export_job, "compare": compare_job, "transform": transform_job}
    chosen = sys.argv[4:] or list(jobs)
    if any(job not in jobs for job in chosen):
        sys.exit(__doc__)
    header = header_bytes(next(iter(sorted(traces_dir.glob("*.mt1")))))
    for job in chosen:
        if job == "import":
            arguments = (touchstone_dir, header, out_dir / job)
        elif job == "compare":
            arguments = (traces_dir, out_dir)
        else:
            arguments = (traces_dir, out_dir / job)
        (out_dir / job).mkdir(parents=True, exist_ok=True)
        count, seconds = timed(jobs[job], *arguments)
        print(f"{job} files={count} seconds={seconds:.3f}")


if __name__ == "__main__":
    main()
