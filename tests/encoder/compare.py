#!/usr/bin/env python3
"""Compares the built-in MSK144 encoder with msk144code, message by message.

It makes --count messages from a fixed --seed: texts from a grammar of every
message type (calls of every shape, /R, /P, compound and bracketed calls, CQ,
QRZ and DE with their variants, grids, reports, RRR, RR73, 73, telemetry,
free text, field day and RTTY exchanges, call-and-power forms, short
forms), in upper and lower case, with blanks added, cut to 13 bytes as the tool cuts them; and random
byte strings of 0 to 13 bytes over every byte value except NUL (an argument
cannot hold a NUL). Each message goes to msk144code (in parallel) and to the
built-in encoder (msk144_compare_driver, all in one run). Where msk144code's
listing gives 144 symbols of 0 and 1, not all 0, they must agree on the
symbols, the decoded text, its '*' flag and the message type; where the
tool would refuse the listing, on the reason it refuses it (no symbol lines,
the count of symbols, a symbol other than 0 and 1, all 0), the decoded text
and the flag.

Where the two disagree, msk144code runs 8 more times on the message: when
its own result changes from run to run (it leaves a nonstandard-call
message's fields unset for two plain calls one of which is compound, for
instance) and the built-in result is one of its results, the message
passes, and is counted apart.

One class is compared more loosely, because msk144code's own result for it
changes from run to run: a message whose first byte is '@' makes msk144code
print symbols from memory it never set ('*' among 144 symbols, or a 40-symbol
short form). For these both encoders must refuse the message (the symbols
are not 144 of 0 and 1); the kind of refusal may differ.

Exits 1 on any mismatch and prints the first ones. Python's standard library
only.

Usage: compare.py --driver PATH [--count N] [--seed S] [--jobs J] [--show K]
                  [--message TEXT]...
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import time
from concurrent.futures import ProcessPoolExecutor

LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
DIGITS = "0123456789"
HEX = "0123456789ABCDEF"
FREE = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ+-./?"
LIMIT = 13
RERUNS = 8


# ---- the grammar -----------------------------------------------------------

def standard_call(rng):
    shape = rng.randrange(6)
    if shape == 0:
        prefix = rng.choice(LETTERS)
    elif shape == 1:
        prefix = rng.choice(LETTERS) + rng.choice(LETTERS)
    elif shape == 2:
        prefix = rng.choice(LETTERS) + rng.choice(DIGITS)
    elif shape == 3:
        prefix = rng.choice(DIGITS) + rng.choice(LETTERS)
    elif shape == 4:
        prefix = rng.choice(DIGITS + LETTERS) + rng.choice(DIGITS + LETTERS)
    else:
        prefix = "".join(rng.choice(DIGITS + LETTERS) for _ in range(rng.randint(0, 3)))
    suffix = "".join(rng.choice(LETTERS) for _ in range(rng.randint(0, 4)))
    return prefix + rng.choice(DIGITS) + suffix


def any_call(rng):
    kind = rng.randrange(12)
    call = standard_call(rng)
    if kind < 5:
        return call
    if kind == 5:
        return call + rng.choice(["/R", "/P"])
    if kind == 6:
        return f"<{call}>"
    if kind == 7:
        return rng.choice(LETTERS) + rng.choice(DIGITS + LETTERS) + "/" + call
    if kind == 8:
        return call + "/" + rng.choice([rng.choice(DIGITS), rng.choice(LETTERS), "QRP", "MM", "AM"])
    if kind == 9:
        return "".join(rng.choice(LETTERS + DIGITS + "/") for _ in range(rng.randint(1, 8)))
    if kind == 10:
        return f"<{any_call(rng) if rng.random() < 0.3 else call}>"
    return rng.choice(["CQ", "QRZ", "DE"])


def tail(rng):
    kind = rng.randrange(10)
    if kind == 0:
        return ""
    if kind == 1:
        return rng.choice("ABCDEFGHIJKLMNOPQRST") + rng.choice("ABCDEFGHIJKLMNOPQRST") + rng.choice(DIGITS) + rng.choice(DIGITS)
    if kind == 2:
        return f"{rng.choice('+-')}{rng.randint(0, 60):0{rng.choice([1, 2])}d}"
    if kind == 3:
        return f"R{rng.choice('+-')}{rng.randint(0, 60):0{rng.choice([1, 2])}d}"
    if kind == 4:
        return rng.choice(["RRR", "RR73", "73", "R RRR", "R 73", "R RR73", "R", "RR"])
    if kind == 5:
        return "R " + tail(rng)
    if kind == 6:
        return f"{rng.randint(1, 40)}{rng.choice('ABCDEFG')} {''.join(rng.choice(LETTERS) for _ in range(rng.randint(1, 3)))}"
    if kind == 7:
        return f"5{rng.choice('123456789')}9 {rng.choice(['MA', 'NY', 'ON', 'DX', str(rng.randint(1, 9999))])}"
    if kind == 8:
        return "".join(rng.choice(FREE) for _ in range(rng.randint(1, 5))).strip()
    return f"{rng.choice('+-')}{rng.randint(0, 99)}"


SECTIONS = ["AB", "AK", "AL", "AR", "AZ", "BC", "CO", "CT", "DE", "EB", "GA", "IA", "ID", "IL", "WI", "DX",
            "NB", "PE", "VT", "XX", "QQ", "MA", "NY", "E", "EMA"]


def contest_or_power(rng):
    """Field day, RTTY roundup and call-and-power forms with short calls."""
    call = standard_call(rng)[:rng.choice([3, 4, 6])]
    other = standard_call(rng)[:rng.choice([3, 4, 6])]
    kind = rng.randrange(6)
    if kind == 0:
        return f"{call} {other} {rng.randint(0, 33)}{rng.choice('ABCDEFGHIJZ')} {rng.choice(SECTIONS)}"
    if kind == 1:
        return f"{call} {other} 5{rng.randint(1, 9)}{rng.choice('99998')} {rng.randint(0, 8500)}"
    if kind == 2:
        grid = rng.choice("ABCDEFGHIJKLMNOPQRS") + rng.choice("ABCDEFGHIJKLMNOPQR") + f"{rng.randint(0, 99):02d}"
        return f"{call} {grid} {rng.randint(0, 99)}"
    if kind == 3:
        prefix = "".join(rng.choice(LETTERS + DIGITS) for _ in range(rng.randint(1, 4)))
        return f"{prefix}/{call} {rng.randint(0, 70)}"
    if kind == 4:
        suffix = "".join(rng.choice(LETTERS + DIGITS) for _ in range(rng.randint(1, 3)))
        return f"{call}/{suffix} {rng.randint(0, 70)}"
    return f"{call} {other} {rng.choice(['R', '5', 'R R', 'AA', '6A', 'TU'])} {rng.choice(['R', '5', 'AA', 'WI'])}"


def grammar_message(rng):
    kind = rng.randrange(22)
    if kind >= 20:
        return contest_or_power(rng).encode("latin-1")[:LIMIT]
    if kind < 7:
        words = [any_call(rng), any_call(rng), tail(rng)]
    elif kind < 9:
        modifier = rng.choice(["", "DX", f"{rng.randint(0, 999):03d}", "".join(rng.choice(LETTERS) for _ in range(rng.randint(1, 5))),
                               rng.choice(LETTERS) + rng.choice(DIGITS), str(rng.randint(0, 99))])
        words = [rng.choice(["CQ", "CQ", "QRZ", "DE"]), modifier, any_call(rng), tail(rng) if rng.random() < 0.5 else ""]
    elif kind < 11:
        words = ["".join(rng.choice(HEX) for _ in range(rng.randint(1, 13)))]
    elif kind < 14:
        words = ["".join(rng.choice(FREE + ",;:!@#$&*()_=<>'[]~^") for _ in range(rng.randint(1, 13)))]
    elif kind < 15:
        words = [f"<{any_call(rng)} {any_call(rng)}>", tail(rng)]
    elif kind < 16:
        words = ["TU;" if rng.random() < 0.5 else "", any_call(rng), any_call(rng), tail(rng)]
    elif kind < 17:
        words = [any_call(rng), rng.choice(["RR73;", "73;", "RRR;"]), any_call(rng), any_call(rng), tail(rng)]
    elif kind < 18:
        words = [any_call(rng)]
    else:
        words = [any_call(rng), tail(rng)]
    text = " ".join(w for w in words if w)
    if rng.random() < 0.15:
        text = text.lower() if rng.random() < 0.5 else "".join(c.lower() if rng.random() < 0.5 else c for c in text)
    if rng.random() < 0.15:
        parts = text.split(" ")
        text = " ".join(p + " " * rng.randint(0, 2) for p in parts)
    if rng.random() < 0.05:
        text = " " * rng.randint(1, 3) + text
    if rng.random() < 0.05:
        text += " " * rng.randint(1, 3)
    return text.encode("latin-1")[:LIMIT]


def random_bytes(rng):
    alphabet = bytes(range(1, 256)) if rng.random() < 0.5 else (FREE + "<>/@;,").encode() + bytes(range(1, 256))[::7]
    return bytes(rng.choice(alphabet) for _ in range(rng.randint(0, LIMIT)))


def make_messages(count, seed):
    rng = random.Random(seed)
    out = []
    for _ in range(count):
        out.append(grammar_message(rng) if rng.random() < 0.8 else random_bytes(rng))
    return out


# ---- the two encoders ------------------------------------------------------

def reference(message):
    """msk144code's result: (symbols, flag, type, type name, decoded text)."""
    out = subprocess.run(["msk144code", message], capture_output=True).stdout
    lines = out.split(b"\n")
    # The message line has fixed columns; the message itself may hold a line
    # feed, so it is cut out by position, not split at line ends.
    start = out.find(b"\n 1. ") + 1
    line = out[start:start + 106] if start > 0 else b""
    symbols = b"(none)"
    if b"Channel symbols" in lines:
        symbols = b""
        for symbol_line in lines[lines.index(b"Channel symbols") + 1:]:
            if not symbol_line:
                break
            symbols += symbol_line
    flag = "*" if line[80:81] == b"*" else "-"
    return (symbols.decode("latin-1"), flag, line[83:87].decode("latin-1").strip(),
            line[87:].decode("latin-1").strip(), line[42:80].decode("latin-1").rstrip(" "))


def reference_chunk(messages):
    return [reference(m) for m in messages]


def builtin(driver, messages):
    data = "".join(m.hex() + "\n" for m in messages).encode()
    out = subprocess.run([driver], input=data, capture_output=True, check=True).stdout
    rows = []
    for line in out.decode("latin-1").split("\n")[:len(messages)]:
        symbols, flag, typ, name, text = line.split("\t", 4)
        rows.append((symbols, flag, typ, name, bytes.fromhex(text).decode("latin-1")))
    return rows


def verdict(result):
    """What the tool makes of a result: the symbols when it takes them (with
    the message type), else its reason to refuse, as its listing check
    judges them (the count, a symbol other than 0 or 1, all 0)."""
    symbols, flag, typ, name, text = result
    if symbols == "(none)":
        return ("no channel symbols", flag, text)
    if len(symbols) != 144:
        return (f"holds {len(symbols)} symbols", flag, text)
    if set(symbols) - set("01"):
        return ("a symbol other than 0 or 1", flag, text)
    if "1" not in symbols:
        return ("all 0", flag, text)
    return result


def refused(symbols):
    return len(symbols) != 144 or set(symbols) - set("01") or "1" not in symbols


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--driver", required=True)
    parser.add_argument("--count", type=int, default=20000)
    parser.add_argument("--seed", type=int, default=11)
    parser.add_argument("--jobs", type=int, default=min(14, os.cpu_count() or 1))
    parser.add_argument("--show", type=int, default=20)
    parser.add_argument("--message", action="append", default=[],
                        help="compare this message instead of generated ones (repeatable)")
    args = parser.parse_args()

    if shutil.which("msk144code") is None:
        if os.environ.get("CI") == "true":
            sys.exit("compare: msk144code is missing (install wsjtx)")
        print("compare: msk144code is missing; skipped")
        return 0

    started = time.monotonic()
    if args.message:
        messages = [m.encode("latin-1") for m in args.message]
    else:
        messages = make_messages(args.count, args.seed)
    clock = time.perf_counter()
    ours = builtin(args.driver, messages)
    builtin_seconds = time.perf_counter() - clock
    chunk = 200
    with ProcessPoolExecutor(max_workers=args.jobs) as pool:
        theirs = [r for part in pool.map(reference_chunk, [messages[i:i + chunk] for i in range(0, len(messages), chunk)]) for r in part]

    mismatches = []
    loose = 0
    varying = 0
    for message, mine, ref in zip(messages, ours, theirs):
        if message.startswith(b"@"):
            loose += 1
            if not (refused(mine[0]) and refused(ref[0])):
                mismatches.append((message, mine, ref))
        elif verdict(mine) != verdict(ref):
            # msk144code leaves some fields unset for a few messages, and its
            # result then changes from run to run: the built-in result passes
            # when it is one that msk144code gives too.
            others = {verdict(reference(message)) for _ in range(RERUNS)} | {verdict(ref)}
            if len(others) > 1 and verdict(mine) in others:
                varying += 1
            else:
                mismatches.append((message, mine, ref))
    for message, mine, ref in mismatches[:args.show]:
        print(f"MISMATCH {message!r}")
        print(f"  msk144code: {ref[1]} {ref[2]:4} {ref[3]:20} {ref[4]!r} {len(ref[0])} {ref[0]}")
        print(f"  built-in:   {mine[1]} {mine[2]:4} {mine[3]:20} {mine[4]!r} {len(mine[0])} {mine[0]}")
    seconds = time.monotonic() - started
    print(f"compare: the built-in encoder took {builtin_seconds:.2f} s for {len(messages)} messages "
          f"({1e6 * builtin_seconds / max(1, len(messages)):.2f} us each, with the driver's reading and printing)")
    print(f"compare: seed {args.seed}, {len(messages)} messages ({loose} starting with '@', compared as refusals), "
          f"{varying} where msk144code varies and the built-in result is one of its results, "
          f"{len(mismatches)} mismatches, {seconds:.1f} s")
    return 1 if mismatches else 0


if __name__ == "__main__":
    sys.exit(main())
