#!/usr/bin/env python3
"""How well --read's receiver decodes msk144sim recordings, and how fast.

For each SNR from --low to --high dB (1 dB steps) it makes --files
recordings with msk144sim (15 s, one ping each), taking turns over several
messages of every kind, ping widths and centre frequencies up to 100 Hz
either side of 1500 Hz, and reads them with the receiver (audio_read_driver,
built beside the tool); then --noise files of noise alone (msk144sim at
-40 dB: its signal far under the noise). It prints one table: per SNR the
files whose message was decoded, files with a wrong message, and the
median processor time to read a 15 s file (one core); then the false
decodes on noise.

Usage: bench/audio-decode.py --driver build/audio/audio_read_driver
       [--files 100] [--noise 1000] [--low -6] [--high 10] [--jobs 4]
Needs msk144sim (Debian's wsjtx). Standard library only.
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

MESSAGES = [
    "CQ K1ABC FN42", "K1ABC W9XYZ R-07", "PA3XYZ/P GM4ABC/P R JO22", "TNX 73 GL",
    "123456789ABCDEF012", "<W1AW> K9AN", "CQ DL/W1AW", "TU; W9XYZ K1ABC R 579 MA",
]
WIDTHS = [0.5, 1.0, 2.5]
OFFSETS = [-100, -60, -20, 0, 30, 70, 100]


def make(sim, directory, message, centre, width, snr):
    """The recording's path and the message msk144sim says it sends."""
    os.makedirs(directory, exist_ok=True)
    out = subprocess.run([sim, message, "15", str(centre), str(width), str(snr), "1"],
                         cwd=directory, check=True, stdout=subprocess.PIPE, text=True).stdout
    sent = out.split("Message sent     :")[1].split("\n")[0].strip()
    return os.path.join(directory, "000000_000001.wav"), sent


def read(driver, path):
    out = subprocess.run([driver, path], check=False, stdout=subprocess.PIPE, text=True).stdout
    fields = out.rstrip("\n").split("\t")
    seconds = float(fields[1]) if len(fields) > 1 and fields[1] != "error" else None
    texts = [f.split("|")[0] for f in fields[4:] if "|" in f]
    return seconds, texts


def one(args, work, index, snr, noise):
    message = MESSAGES[index % len(MESSAGES)]
    centre = 1500 + OFFSETS[index % len(OFFSETS)]
    width = WIDTHS[index % len(WIDTHS)]
    directory = os.path.join(work, f"{'noise' if noise else snr}_{index}")
    path, wanted = make(args.sim, directory, message, centre, width, -40 if noise else snr)
    seconds, texts = read(args.driver, path)
    shutil.rmtree(directory)
    # A hashed call that the recording names nowhere in full shows as <...>,
    # as in any receiver.
    hashed = re.sub(r"<[^>]*>", "<...>", wanted)
    right = any(t in (wanted, hashed) for t in texts)
    wrong = [t for t in texts if t not in (wanted, hashed)]
    return seconds, right, wrong


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--driver", required=True)
    parser.add_argument("--files", type=int, default=100)
    parser.add_argument("--noise", type=int, default=1000)
    parser.add_argument("--low", type=int, default=-6)
    parser.add_argument("--high", type=int, default=10)
    parser.add_argument("--jobs", type=int, default=4)
    args = parser.parse_args()
    args.sim = shutil.which("msk144sim")
    if not args.sim:
        sys.exit("msk144sim is not installed (Debian package wsjtx)")
    work = tempfile.mkdtemp(prefix="sympacker-audio-bench-")
    # A copy of the driver: a rebuild during the run does not touch it.
    args.driver = shutil.copy(args.driver, os.path.join(work, "audio_read_driver"))
    rows = []
    try:
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for snr in range(args.low, args.high + 1):
                results = list(pool.map(lambda i: one(args, work, i, snr, False), range(args.files)))
                times = [r[0] for r in results if r[0] is not None]
                decoded = sum(1 for r in results if r[1])
                wrong = sum(1 for r in results if r[2])
                rows.append((f"{snr:+d} dB", len(results), decoded, wrong,
                             statistics.median(times) if times else 0))
                print(f"{snr:+d} dB: {decoded}/{len(results)} decoded, {wrong} wrong", file=sys.stderr)
            noise = list(pool.map(lambda i: one(args, work, i, 0, True), range(args.noise)))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    false = sum(1 for r in noise if r[2])
    noise_times = [r[0] for r in noise if r[0] is not None]
    print("| SNR (2500 Hz) | files | decoded | fraction | wrong message | median CPU time a file |")
    print("|---|---:|---:|---:|---:|---:|")
    for label, count, decoded, wrong, seconds in rows:
        print(f"| {label} | {count} | {decoded} | {decoded / count:.2f} | {wrong} | {seconds:.3f} s |")
    print(f"| noise alone | {len(noise)} | {false} (false) | {false / max(len(noise), 1):.3f} | "
          f"{false} | {statistics.median(noise_times) if noise_times else 0:.3f} s |")


if __name__ == "__main__":
    main()
