#!/usr/bin/env python3
"""Compares the built-in MSK144 encoder with msk144code, message by message.

It makes --count messages from a fixed --seed: texts from a grammar of every
message type (calls of every shape, /R, /P, compound and bracketed calls, CQ,
QRZ and DE with their variants, grids, reports, RRR, RR73, 73, telemetry,
free text, field day and RTTY exchanges, call-and-power forms, short
forms; calls of 1 to 12 characters and more), in upper and lower case,
with blanks added, cut to the 37 bytes msk144code reads (telemetry and the
contest types to 13 here, whole in their own part); and random byte strings
of 0 to 37 bytes over every byte value except NUL (an argument cannot hold a
NUL). --generator traffic makes realistic messages instead, whole (up to the 37 characters msk144code reads): calls of every length,
compound and hashed ones, locators, reports, sign-offs, CQ and its
modifiers. Each message goes to msk144code (in parallel) and to the
built-in encoder (msk144_compare_driver, all in one run), with every
named rule's own example besides. Where msk144code's listing gives 144
symbols of 0 and 1, not all 0, they must agree on the symbols, the decoded
text, its '*' flag and the message type; where the tool would refuse the
listing, on the reason it refuses it (no symbol lines, the count of symbols,
a symbol other than 0 and 1, all 0), the decoded text and the flag.

Texts for which msk144code's answer is not defined (the built-in encoder
names the rule: it depends on memory msk144code never set, or would be a
frame that decodes to nothing) are never compared with one machine's
answer. They are counted by rule, and checked against the sound answer: the
built-in encoder sends them as free text, or refuses them; and msk144code's
answer must be one of the kinds measured for them (the same free text, no
symbols, "failed unpack", a frame that decodes to nothing: an empty text or
"<...>" alone, a frame whose fields or CQ number it never set).

--generator boundary walks the grammar's boundaries field by field instead
of drawing random texts; --observed FILE checks the built-in encoder against
a table of texts msk144code was seen to send as free text.

Exits 1 on any mismatch and prints the first ones. Python's standard library
only.

Usage: compare.py --driver PATH [--count N] [--seed S] [--jobs J] [--show K]
                  [--generator random|boundary|traffic] [--observed FILE]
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
LIMIT = 37  # what msk144code reads of its argument
FREE_TEXT_LIMIT = 13  # what free text carries of it
# The grammar's own telemetry and contest texts are compared within 13
# characters (the contest part walks those types whole); all else whole.
SHORT_LIMIT = 13


def cut(text, whole=True):
    """The argument the tool passes: the text's first LIMIT characters (or
    SHORT_LIMIT, for a type compared within it), an odd character as one
    byte."""
    return text.encode("latin-1")[:LIMIT if whole else SHORT_LIMIT]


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
        return "".join(rng.choice(LETTERS + DIGITS + "/") for _ in range(rng.randint(1, 12)))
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


STATES = ["MA", "NY", "ON", "AL", "TX", "QC", "BC", "NB", "PE", "DC", "ZL", "WI", "AK", "DX", "XX", "NWT"]


def contest_call(rng):
    """A call of a contest exchange: standard calls of three to six
    characters, with /R or /P, a prefix or a one-character suffix; now and
    then a hashed one of those or an odd one."""
    call = standard_call(rng)[:rng.choice([3, 4, 5, 6, 6])]
    kind = rng.randrange(12)
    if kind < 6:
        return call
    if kind == 6:
        return call + rng.choice(["/R", "/P"])
    if kind == 7:
        return rng.choice(["PJ4", "A", "KH6", "9", "VP2E", "F"]) + "/" + call
    if kind == 8:
        return call + "/" + rng.choice(DIGITS + LETTERS)
    if kind == 9:
        return "<" + call + rng.choice(["/R", "/P", "/", ""]) + ">"
    if kind == 10:
        return ham_compound(rng)
    return any_call(rng)


def contest_message(rng):
    """Field day, RTTY roundup, DXpedition and EU VHF exchanges and
    telemetry, at full length: every field at and beyond its edges now and
    then."""
    a, b = contest_call(rng), contest_call(rng)
    r = "R " if rng.random() < 0.3 else ""
    kind = rng.randrange(6)
    if kind == 0:
        count = rng.choice([rng.randint(1, 32), rng.randint(1, 32), rng.randint(0, 40)])
        klass = rng.choice("ABCDEFGH" * 3 + "IZ")
        return f"{a} {b} {r}{count:0{rng.choice([1, 1, 2])}d}{klass} {rng.choice(SECTIONS)}"
    if kind == 1:
        tu = "TU; " if rng.random() < 0.5 else ""
        report = rng.choice(["579", "599", "529", "559", "5", "55", "519", "609"])
        exchange = rng.choice([rng.choice(STATES), f"{rng.randint(1, 7999):04d}", str(rng.randint(1, 7999)),
                               str(rng.randint(0, 9000)), str(rng.randint(7990, 8200))])
        return f"{tu}{a} {b} {r}{report} {exchange}"
    if kind == 2:
        dx = rng.choice([ham_call(rng), ham_compound(rng), standard_call(rng), "KH1/KH7Z", "K1A", "AB", ""])
        report = rng.choice([f"{rng.choice('+-')}{rng.randint(0, 30):02d}", f"{rng.choice(['+', '-', ''])}{rng.randint(0, 120)}",
                             "-99", "-98", "-5;", "73", "R-08", "-"])
        second = rng.choice(["RR73;", "RR73;", "RR73;", "RRR;", "RR73"])
        return f"{a} {second} {b} <{dx}>{rng.choice(['', '', '>', 'X'])} {report}"
    if kind == 3:
        one, two = (rng.choice([ham_call(rng), ham_compound(rng), standard_call(rng), "...", "AB", "A/B"]) for _ in range(2))
        exchange = f"5{rng.choice('23456789' * 3 + '0146')}{rng.randint(0, 2100):04d}"
        if rng.random() < 0.1:
            exchange = rng.choice(["57001", "5700123", "57001A", "R570012", "5A0012"])
        locator = ham_grid(rng) + rng.choice("ABCDEFGHIJKLMNOPQRSTUVWX") + rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ")
        if rng.random() < 0.1:
            locator = rng.choice([ham_grid(rng), locator + "X", locator[:5], "SA00AA", "AA00XX"])
        middle = rng.choice(["", "", "R ", "R ", "RR ", "73 "])
        close = ">" if rng.random() < 0.95 else ""
        return f"<{one}> <{two}{close} {middle}{exchange} {locator}"
    if kind == 4:
        digits = rng.choice([rng.randint(1, 18), rng.randint(13, 21), 18])
        text = "".join(rng.choice(HEX) for _ in range(digits))
        if rng.random() < 0.2:
            text = rng.choice("01234567") + text[1:]
        if rng.random() < 0.1:
            text += rng.choice(["XYZ", " X", "G"])
        return text
    return f"{a} {b} {r}{rng.choice(['6A', '579', '5', 'AA'])} {rng.choice(['WI', 'MA', '0001', 'R'])}"


def grammar_message(rng):
    kind = rng.randrange(25)
    if kind >= 22:
        text = contest_message(rng)
        return cut(text.lower() if rng.random() < 0.1 else text)
    whole = kind not in (9, 10, 15, 16)  # telemetry, roundup, DXpedition
    if kind >= 20:
        text = contest_or_power(rng)
        # Field day and roundup exchanges (four words, the last not a power).
        return cut(text, len(text.split(" ")) < 4)
    if kind < 7:
        last = tail(rng)
        whole = " " not in last  # a field-day or roundup exchange
        words = [any_call(rng), any_call(rng), last]
    elif kind < 9:
        modifier = rng.choice(["", "DX", f"{rng.randint(0, 999):03d}", "".join(rng.choice(LETTERS) for _ in range(rng.randint(1, 5))),
                               rng.choice(LETTERS) + rng.choice(DIGITS), str(rng.randint(0, 99))])
        words = [rng.choice(["CQ", "CQ", "QRZ", "DE"]), modifier, any_call(rng), tail(rng) if rng.random() < 0.5 else ""]
    elif kind < 11:
        words = ["".join(rng.choice(HEX) for _ in range(rng.randint(1, 13)))]
    elif kind < 14:
        words = ["".join(rng.choice(FREE + ",;:!@#$&*()_=<>'[]~^") for _ in range(rng.randint(1, LIMIT + 3)))]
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
    return cut(text, whole)


# ---- realistic traffic ------------------------------------------------------
# Messages as hams send them: calls of every length (three to six characters
# for most of the world, KA1ABC, DL1XYZ, VK2XYZ, G4ABCD; with a prefix or a
# suffix up to eleven), locators, reports, the sign-offs, CQ with its
# modifiers; hashed calls beside compound ones.

def ham_call(rng):
    """A standard call of three to six characters as countries issue them."""
    shape = rng.randrange(8)
    if shape == 0:
        prefix = rng.choice(LETTERS)  # K1A, W9XYZ
    elif shape <= 2:
        prefix = rng.choice(LETTERS) + rng.choice(LETTERS)  # KA1ABC, DL1XYZ
    elif shape == 3:
        prefix = rng.choice(LETTERS) + rng.choice(DIGITS)  # S52AB, E73A
    elif shape == 4:
        prefix = rng.choice(DIGITS) + rng.choice(LETTERS)  # 9A1AA, 2E0ABC, 4X4XX
    else:
        prefix = rng.choice("KWNAGMFDIJVO") + rng.choice(LETTERS + DIGITS)[:1]
    call = prefix + rng.choice(DIGITS) + "".join(rng.choice(LETTERS) for _ in range(rng.randint(1, 3)))
    return call.replace("Q", "X", 1) if call[0] == "Q" else call


def ham_compound(rng):
    """A call with a prefix or a suffix: PJ4/K1ABC, K1ABC/P, VP2E/DL1XYZ/MM."""
    call = ham_call(rng)
    kind = rng.randrange(6)
    if kind == 0:
        return call + rng.choice(["/P", "/R"])
    if kind == 1:
        return call + "/" + rng.choice(["QRP", "MM", "AM", "M", rng.choice(DIGITS), "1A"])
    if kind == 2:
        return rng.choice(["PJ4", "VP2E", "KH6", "F", "EA8", "3DA0", "VK9X", "OH0", "ZL7", "HB0"]) + "/" + call
    if kind == 3:
        return (rng.choice(["PJ4", "KH6", "EA8", "OH0"]) + "/" + call + rng.choice(["/P", "/QRP", "/MM"]))[:11]
    if kind == 4:
        # A nonstandard call of its own: special-event and long calls.
        return rng.choice(["YW18FIFA", "GB13COL", "TX9ABCDE", "8J1ITU", "DL2025WM", "II0ABCD", "VC3A1"])
    return call + "/" + rng.choice(LETTERS) + rng.choice(LETTERS + DIGITS)


def ham_grid(rng):
    return rng.choice("ABCDEFGHIJKLMNOPQR") + rng.choice("ABCDEFGHIJKLMNOPQR") + rng.choice(DIGITS) + rng.choice(DIGITS)


def ham_report(rng):
    return f"{rng.choice(['', 'R'])}{rng.choice('+-')}{rng.randint(0, 30):02d}"


def traffic_message(rng):
    a, b = ham_call(rng), ham_call(rng)
    kind = rng.randrange(14)
    if kind == 0:
        text = f"CQ {a} {ham_grid(rng)}"
    elif kind == 1:
        modifier = rng.choice(["DX", "NA", "EU", "TEST", "POTA", "SOTA", "WW", f"{rng.randint(0, 999):03d}", "JA", "AS"])
        text = f"CQ {modifier} {a} {ham_grid(rng)}"
    elif kind == 2:
        text = f"{a} {b} {ham_grid(rng)}"
    elif kind == 3:
        text = f"{a} {b} {ham_report(rng)}"
    elif kind == 4:
        text = f"{a} {b} {rng.choice(['RRR', 'RR73', '73'])}"
    elif kind == 5:
        text = f"{a} {b} R {ham_grid(rng)}"
    elif kind == 6:
        c = ham_compound(rng)
        text = f"<{c}> {b} {rng.choice(['', 'RRR', 'RR73', '73', ham_report(rng), ham_grid(rng)])}"
    elif kind == 7:
        c = ham_compound(rng)
        text = f"{b} <{c}> {rng.choice(['', 'RRR', 'RR73', '73', ham_report(rng)])}"
    elif kind == 8:
        c = ham_compound(rng)
        text = f"{c} <{b}> {rng.choice(['', 'RRR', 'RR73', '73'])}" if rng.random() < 0.5 else \
            f"<{b}> {c} {rng.choice(['', 'RRR', 'RR73', '73'])}"
    elif kind == 9:
        text = f"CQ {ham_compound(rng)}"
    elif kind == 10:
        p = rng.choice(["/P", "/R"])
        text = f"{a}{p} {b}{p if rng.random() < 0.5 else ''} {rng.choice([ham_grid(rng), 'R ' + ham_grid(rng), ham_report(rng), 'RR73'])}"
    elif kind == 11:
        text = f"{rng.choice(['QRZ', 'DE'])} {a} {rng.choice([ham_grid(rng), ''])}"
    elif kind == 12:
        text = f"<{a}> <{b}> {rng.choice(['', ham_report(rng), 'RR73'])}" if rng.random() < 0.3 else \
            f"<{a}> {b} {rng.choice(['', ham_grid(rng), ham_report(rng), 'RR73', '73'])}"
    else:
        text = f"{ham_compound(rng)} {b} {rng.choice(['', ham_grid(rng), ham_report(rng), 'RR73'])}"
    text = text.strip()
    if rng.random() < 0.1:
        text = text.lower()
    return cut(text)


def traffic_messages(count, seed):
    rng = random.Random(seed)
    return [traffic_message(rng) for _ in range(count)]


def random_bytes(rng):
    alphabet = bytes(range(1, 256)) if rng.random() < 0.5 else (FREE + "<>/@;,").encode() + bytes(range(1, 256))[::7]
    return bytes(rng.choice(alphabet) for _ in range(rng.randint(0, LIMIT)))


def make_messages(count, seed):
    rng = random.Random(seed)
    out = []
    for _ in range(count):
        out.append(grammar_message(rng) if rng.random() < 0.8 else random_bytes(rng))
    return out


# ---- the boundary generator ------------------------------------------------
# Each message type as a sequence of fields; each field with its typical
# values and the values at and just beyond its boundaries. A message takes
# one field (or, now and then, two) at a boundary and the others typical, so
# that every boundary meets every type it can stand in.

def _call(rng):
    return rng.choice(["K1ABC", "W9XYZ", "K1A", "G4ABC", "PA3XYZ", "VK2AB", "JA1Z", "2E0AB", "KA1ABC",
                       "DL1XYZ", "G4ABCD"])


def _short_call(rng):
    return rng.choice(["K1A", "W9X", "G4B", "N0C", "AA1B", "K1AB"])


def _odd_char(rng):
    return rng.choice(",;:!#&*()_=<>'[]~^@$%\"\x7f\xa0\xc4\xe9\x01\x09")


FIELDS = {
    "call": (_call, lambda rng: rng.choice([
        "A1B", "Q1ABC", "1A1B", "11A", "A11A", "AB1CD", "AB1CDE", "AB1CDEF", "A1", "1A", "ABC", "A1BCDE",
        "AA11A", "K" + _odd_char(rng) + "1AB", _odd_char(rng) + "K1AB", "K1A" + _odd_char(rng), "/K1AB",
        "K/1AB", "ZZ9ZZZ", "A0A", "9A9A", "K1ABC/", "<K1ABC>", "<K1A", "<...>", "<A>", "<AB>",
        "<K1ABC/P>", "<PJ4/K1ABC>", "<ABCDEFGHIJK>", "<K1A>>", "<<K1A>", "ABCDEFGHIJK", "ABCDEFGHIJKL",
        "AB1CDEFGHIJ", "PJ4/KA1ABC", "VP2E/KA1ABC", "KA1ABC/ABCD", "ABCDE/K1ABC", "ABCDE/K1AB", "K1ABC/QRPP",
        "<ABCDEFGHIJKL>", "<VP2E/KA1ABC>", "<KA1ABC/ABCDE>", "<AB/K1AB", "<K1ABC/PQRS", "YW18FIFA",
        _odd_char(rng) + "K1AB/ABCDE", _odd_char(rng) + "K1A/ABCD", "<AB/" + _odd_char(rng) + "K1AB"])),
    "short_call": (lambda rng: rng.choice(["K1A", "W9X", "G4B", "N0C", "A1B", "9A9"]), lambda rng: rng.choice([
        "Q1A", "1A1", "11A", "A1", "K1AB", "KA1B", "A0A", "K1" + _odd_char(rng), _odd_char(rng) + "1A", "<K1>",
        "K1/", "K/1", "<..."])),
    "suffix": (lambda rng: "", lambda rng: rng.choice([
        "/R", "/P", "/P/R", "/R/P", "/QRP", "/QRPP", "/MM", "/7", "/", "//", "/A", "/AB", "/ABC", "/R/", "/+", "/?",
        "/ABCD", "/ABCDE", "/AB1", "/QRP/P", "//R/P", "//P/R", "/X/P", "/XY/P", "/R//P", "/XYZ/P"])),
    "prefix": (lambda rng: "", lambda rng: rng.choice([
        "A/", "PJ4/", "VP2E/", "3DA0/", "ABCDE/", "/", "+/", "?/", "1/", "9Z/", _odd_char(rng) + "/", "<AB/",
        "ABCDEF/", "KH6/", "A1B2C/"])),
    "cq": (lambda rng: rng.choice(["CQ", "CQ DX", "QRZ", "DE"]), lambda rng: rng.choice([
        "CQ 000", "CQ 999", "CQ 1000", "CQ 99", "CQ A", "CQ ZZZZ", "CQ ABCDE", "CQ_TEST", "CQ_DX", "CQ +340",
        "CQ ?427", "CQ A1", "CQ 1A", "CQ /K1A", "CQ /ABC", "CQ A.B", "CQ <K0>", "CQ_", "CQ " + _odd_char(rng),
        "CQ DX;", "CQ O", "CQ A/K1AB", "CQ MF/K1AB", "CQ MF/K1ABC"])),
    # A compound call msk144code hashes after CQ and a modifier, and what may
    # follow its brackets.
    "cq_hashed": (lambda rng: rng.choice(["K1ABC/P", "J5CQ/P", "W9B/AM", "K1AB/PQR", "K1ABC/R", "PJ4/K1ABC"]),
                  lambda rng: rng.choice(["K1A/PQ", "W9B/A", "K1ABC/PQR", "AB/K1A", "Q1AB/P", "K1ABC/", "K1A"])),
    "bracket_tail": (lambda rng: "", lambda rng: rng.choice(["/R", "/P", "/X", "/PQ", "X"])),
    "cq_word": (lambda rng: rng.choice(["FN42", "-05", "RRR", "73"]), lambda rng: rng.choice([
        "RS99", "O3", "IH6+", "K1ABC", "R", "579", "R FN42", "FN42 X", "RR73", "A+B"])),
    "grid": (lambda rng: rng.choice(["FN42", "JO22", "AA00", "RR99"]), lambda rng: rng.choice([
        "AA00", "RR99", "SA00", "AS00", "RS99", "RR73", "AA0", "FN42AB", "FN42X", "FN4", "R FN42", "R RR99", "R SA00"])),
    "report": (lambda rng: rng.choice(["-10", "+05", "R-12", "RRR", "RR73", "73"]), lambda rng: rng.choice([
        "-50", "-51", "-31", "-30", "-32", "+49", "+50", "+51", "-99", "-100", "+100", "+333", "-01", "+00", "-0",
        "R+50", "R-50", "R-31", "R-30", "R+16", "R", "R R", "RR", "R 73", "R RRR", "-5", "+5", "-9/5", "+1,", "R+5;A"])),
    "fd_count": (lambda rng: str(rng.randint(1, 9)), lambda rng: rng.choice(["0", "1", "9", "10", "16", "17", "32", "33", "00", "01"])),
    "fd_class": (lambda rng: rng.choice("ABCDEFGH"), lambda rng: rng.choice(["A", "H", "I", "Z", "", "AA", "0", "9"])),
    "section": (lambda rng: rng.choice(["WI", "DX", "AB", "AK", "NL", "PE", "VI"]), lambda rng: rng.choice(["XX", "E", "EMA", "WMA", "MA", "NY", "DE"])),
    "rr_report": (lambda rng: rng.choice(["579", "599", "529"]), lambda rng: rng.choice(["519", "528", "530", "609", "5", "55", "R", "5X9", "579/", "TU"])),
    "rr_exch": (lambda rng: rng.choice(["MA", "NY", "ON", "0001", "1234"]), lambda rng: rng.choice(["0", "1", "7999", "8000", "9999", "DX", "NWT", "AA", "+1", "R+", "/", "1/", "WI"])),
    "hex": (lambda rng: "".join(rng.choice(HEX) for _ in range(rng.randint(1, 12))), lambda rng: rng.choice([
        "0", "7" + "F" * 12, "8" + "0" * 12, "F" * 13, "+ABC", "-0", "-1", "+CCC097", "-056803E", "DE", "   5CCB",
        "0123456789ABC"])),
    "free": (lambda rng: "".join(rng.choice(FREE) for _ in range(rng.randint(1, 12))).strip() or "A",
             lambda rng: rng.choice(["".join(rng.choice(FREE) for _ in range(13)), "A" * 13, "?" * 13, "+-./?",
                                     "A" + _odd_char(rng) + "B", "TNX 73 GL"])),
    "power": (lambda rng: str(rng.randint(0, 60)), lambda rng: rng.choice(["0", "1", "2", "3", "59", "60", "61", "99", "100", "", "-1"])),
    "dx": (lambda rng: "", lambda rng: rng.choice(["$DX ", " $DX ", "$dx ", "$DX", "$D ", "#DX "])),
    "lead": (lambda rng: "", lambda rng: rng.choice([" ", "  ", "   "])),
    "bracket_pair": (lambda rng: "<K1A W9X>", lambda rng: rng.choice(["<K1ABC W9XYZ>", "<A B>", "<K1A/P W9X>", "<K1A  W9X>",
                                                                    "<ABC ABCDEFGHIJKLMNOPQRSTUVWXYZ>",
                                                                    "<ABC ABCDEFGHIJKLMNOPQRSTUVWXYZ0>"])),
    "short_end": (lambda rng: rng.choice(["RRR", "73"]), lambda rng: rng.choice([f"{s}{n:02d}" for s in "+-" for n in range(0, 40)] + ["", "RR73", "R"])),
    # The contest types at full length.
    "contest_call": (_call, lambda rng: rng.choice([
        "K1ABC/R", "K1ABC/P", "KA1ABC/P", "PJ4/K1ABC", "K1ABC/7", "KH1/KH7Z", "YL9GQ/R", "K1A/R", "<K1ABC/R>",
        "<K1ABC/>", "<K1ABC>", "<PJ4/K1ABC>", "<S17B/R>", "<K1ABC/EFG>", "<K1ABC/ABCD>", "<K1A/7>", "K1ABC/",
        "/K1ABC", "K1ABC/1234", "K1ABC/ABCDE",
        "ABCDE/K1ABC", "VP2E/L6ANDB", "K1ABC/" + _odd_char(rng), "K1A/AB", "K1ABC/R/P", "K1ABC//P", "QRZ", "CQ",
        "K1ABCDEF", "ZZ9ZZZ", "9A9A", "A0A", "<K1AB", "<K1ABC/P", "<AB/K1AB", "<KA1ABC",
        _odd_char(rng) + "K1AB/AB", _odd_char(rng) + "K1A/AB", _odd_char(rng) + "K1ABC/",
        _odd_char(rng) + "K1A/R/P", _odd_char(rng) + "K1A/ABCD"])),
    "fd_count_full": (lambda rng: str(rng.randint(1, 32)), lambda rng: rng.choice(["0", "1", "16", "17", "32", "33", "01", "032", "99", "329", "330"])),
    "rr_exch_full": (lambda rng: rng.choice(["MA", "NY", "ON", "0001", "1234", "7999", "X01", "PEI"]), lambda rng: rng.choice([
        "0", "0000", "7999", "8000", "8001", "8072", "8073", "8171", "8172", "8191", "8192", "9999", "10000", "X00",
        "X01", "X99", "X100", "PE", "DX", "WI", "00012", "+1", "+0012", "+8001", "-1", "+A"])),
    "dx_call": (lambda rng: rng.choice(["KH1/KH7Z", "KH7Z", "K1ABC", "3Y0J", "VP8/G4ABC"]), lambda rng: rng.choice([
        "", "A", "AB", "ABC", "ABCDEFGHIJK", "ABCDEFGHIJKL", "K1A/P", "...", "K1" + _odd_char(rng)])),
    "dx_close": (lambda rng: ">", lambda rng: rng.choice(["", ">>", ">X", "> "])),
    "dx_report": (lambda rng: rng.choice(["-08", "+00", "-15", "+10"]), lambda rng: rng.choice([
        "-30", "-31", "-32", "+32", "+33", "-99", "-98", "-100", "-099", "0", "8", "+1", "-1", "-", "73", "R-08",
        "-5;", "-9/5", "+999999", "-0", "+5.", "5-"])),
    "rr73": (lambda rng: "RR73;", lambda rng: rng.choice(["RR73", "RRR;", "73;", "RR73;;", "rr73;"])),
    "vhf_call": (lambda rng: rng.choice(["PA3XYZ", "G4ABC/P", "DL1ABC", "PA9XYZ", "K1A"]), lambda rng: rng.choice([
        "", "A", "AB", "...", "A/B", "ABCDEFGHIJK", "K1A>", "K1" + _odd_char(rng)])),
    # A first word without its '<' ("G4ABC/P> <K1A 570012 JO62QM" is a
    # roundup msk144code cannot fill).
    "vhf_open": (lambda rng: "<", lambda rng: ""),
    "vhf_close": (lambda rng: ">", lambda rng: rng.choice(["", ">>", ">X"])),
    "vhf_r": (lambda rng: "", lambda rng: rng.choice(["R ", "RR ", "73 ", "X "])),
    "vhf_exch": (lambda rng: rng.choice(["570012", "590001", "529999"]), lambda rng: rng.choice([
        "520000", "520001", "592047", "592048", "594095", "594096", "599999", "510001", "600001", "500001",
        "57001", "5700123", "57001A",
        "R570012", "5A0012"])),
    "locator": (lambda rng: rng.choice(["JO62QM", "JO22DB", "AA00AA", "RR99XX"]), lambda rng: rng.choice([
        "JO62", "JO62Q", "JO62QMX", "JO62AY", "SO62QM", "JO6AQM", "JO62XX", "RR99XY", "JO62QM/"])),
    "hex_full": (lambda rng: "".join(rng.choice(HEX) for _ in range(rng.randint(13, 18))).replace("8", "7", 1), lambda rng: rng.choice([
        "7" + "F" * 17, "8" + "0" * 17, "0" * 18, "0" * 20, "F" * 18, "1234567890ABCDEF012", "0123456789ABCDEF012",
        "123456789ABCDEF012XYZ", "123456789ABCDEF012 X", "12345678901234567G", "+23456789ABCDEF012",
        "123456+89ABCDEF012"])),
}

TEMPLATES = [
    ("standard", ["lead", "dx", "prefix", "call", "suffix", " ", "prefix", "call", "suffix", " ", "report"]),
    ("grid", ["lead", "call", "suffix", " ", "call", "suffix", " ", "grid"]),
    ("cq", ["lead", "cq", " ", "prefix", "call", "suffix", " ", "grid"]),
    ("cq hashed", ["lead", "cq", " <", "cq_hashed", ">", "bracket_tail", " ", "cq_word"]),
    ("field day", ["lead", "short_call", " ", "short_call", " ", "R?", "fd_count", "fd_class", " ", "section"]),
    ("roundup", ["lead", "TU?", "short_call", " ", "short_call", " ", "R?", "rr_report", " ", "rr_exch"]),
    ("telemetry", ["lead", "dx", "hex"]),
    ("free text", ["lead", "dx", "free"]),
    ("call grid power", ["lead", "call", " ", "grid", " ", "power"]),
    ("compound power", ["lead", "prefix", "call", "suffix", " ", "power"]),
    ("nonstandard", ["lead", "call", " ", "<", "call", ">", " ", "report"]),
    ("short form", ["lead", "bracket_pair", " ", "short_end"]),
]

# The types compared whole, up to the 37 characters read.
WHOLE_TEMPLATES = [
    ("field day, whole", ["lead", "contest_call", " ", "contest_call", " ", "R?", "fd_count_full", "fd_class", " ", "section"]),
    ("roundup, whole", ["lead", "TU?", "contest_call", " ", "contest_call", " ", "R?", "rr_report", " ", "rr_exch_full"]),
    ("dxpedition", ["lead", "contest_call", " ", "rr73", " ", "contest_call", " <", "dx_call", "dx_close", " ", "dx_report"]),
    ("eu vhf", ["lead", "vhf_open", "vhf_call", "vhf_close", " <", "vhf_call", "vhf_close", " ", "vhf_r", "vhf_exch", " ", "locator"]),
    ("telemetry, whole", ["lead", "hex_full"]),
]


def boundary_message(rng):
    whole = rng.random() < 0.3
    templates = WHOLE_TEMPLATES if whole else TEMPLATES
    name, fields = templates[rng.randrange(len(templates))]
    named = [f for f in fields if f in FIELDS]
    at = {rng.choice(named)}
    if rng.random() < 0.3:
        at.add(rng.choice(named))
    parts = []
    for f in fields:
        if f in FIELDS:
            typical, edge = FIELDS[f]
            parts.append(edge(rng) if f in at else typical(rng))
        elif f == "R?":
            parts.append("R " if rng.random() < 0.3 else "")
        elif f == "TU?":
            parts.append("TU; " if rng.random() < 0.2 else "")
        elif f in ("<", ">"):
            parts.append(f if rng.random() < 0.8 else "")
        else:
            parts.append(f)
    text = "".join(parts)
    if rng.random() < 0.1:
        text = text.lower()
    return cut(text, whole or name not in ("field day", "roundup", "telemetry"))


def boundary_messages(count, seed):
    rng = random.Random(seed)
    return [boundary_message(rng) for _ in range(count)]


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
    """The built-in encoder's results: (symbols, flag, type, type name,
    decoded text) and, apart, (rule, refused)."""
    data = "".join(m.hex() + "\n" for m in messages).encode()
    out = subprocess.run([driver], input=data, capture_output=True, check=True).stdout
    rows = []
    for line in out.decode("latin-1").split("\n")[:len(messages)]:
        symbols, flag, typ, name, rule, refusal, text = line.split("\t", 6)
        rows.append(((symbols, flag, typ, name, bytes.fromhex(text).decode("latin-1")),
                     (rule, refusal == "R")))
    return rows


def rule_table(driver):
    """The encoder's named rules: {identifier: (kind, example)}."""
    out = subprocess.run([driver, "--rules"], capture_output=True, check=True, text=True).stdout
    table = {}
    for line in out.splitlines():
        ident, kind, example = line.split("\t", 2)
        table[ident] = (kind, example)
    return table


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


def free_text_form(message):
    """The text as free text carries it: upper case, runs of blanks made one
    and none at either end, then a blank for each character outside the
    alphabet."""
    text = " ".join(w for w in message[:LIMIT].decode("latin-1").upper().split(" ") if w)
    return "".join(c if c in FREE else " " for c in text[:FREE_TEXT_LIMIT]).strip(" ")


def undefined_fault(message, mine, rule, ref):
    """For a text of an undefined class: None when the built-in encoder gave
    the sound answer and msk144code's answer is one of the kinds measured for
    the class; else what is wrong."""
    refusal = rule[1]
    if refusal:
        if not refused(mine[0]) and mine[0] != "(none)":
            return "refuses, but gives symbols"
    else:
        if mine[2] != "0.0" or refused(mine[0]):
            return "not sent as free text"
        if set(mine[4]) - set(FREE):
            return "free text outside the alphabet"
    # msk144code: the same free text, no symbols, a refusal, a payload of 0
    # ("failed unpack", or free text of blanks alone), or (fields never set)
    # a nonstandard-call or roundup frame.
    # Or a frame that decodes to nothing: an empty text, or "<...>" alone.
    if (ref[0] in (mine[0], EMPTY_FRAME[0]) or refused(ref[0]) or ref[0] == "(none)"
            or ref[4] in ("failed unpack", "", "<...>")):
        return None
    if rule[0].startswith("U2-") and ref[2] == "4.":
        return None
    # Or, a CQ number or a call it never set, a standard message.
    if rule[0].startswith(("U7-", "U8-")) and ref[2] == "1.":
        return None
    # Or, an exchange it could not fill, a roundup frame of unset fields.
    if rule[0].startswith("U1-") and ref[2] == "3.":
        return None
    # Refused for a character outside the alphabet: msk144code may send the
    # free text with a blank in its place.
    if refusal and ref[4] == free_text_form(message):
        return None
    return "msk144code answers in a way not measured for this class"


def compare(messages, ours, theirs):
    """(mismatches, counts by undefined rule)."""
    mismatches = []
    by_rule = {}
    for message, (mine, rule), ref in zip(messages, ours, theirs):
        if rule[0] in UNDEFINED:
            by_rule[rule[0]] = by_rule.get(rule[0], 0) + 1
            fault = undefined_fault(message, mine, rule, ref)
            if fault:
                mismatches.append((message, mine, ref, fault))
        elif ref[4] == "<...>" and ref[2] == "4." and (mine[2] == "0.0" or rule[1]):
            # msk144code sends a frame of fields it never set, which decodes
            # to nothing; the built-in encoder's free text (or refusal) is
            # the sound answer, and the tool refuses msk144code's frame.
            by_rule["nothing sent by msk144code"] = by_rule.get("nothing sent by msk144code", 0) + 1
        elif verdict(mine) != verdict(ref):
            # The same free text, which msk144code's listing labels with the
            # roundup it tried first: its label for an unfilled exchange.
            if mine[:2] == ref[:2] and mine[4] == ref[4] and mine[2] == "0.0" and ref[2] == "3.":
                by_rule["roundup label on free text"] = by_rule.get("roundup label on free text", 0) + 1
                continue
            mismatches.append((message, mine, ref, ""))
    return mismatches, by_rule


def observed_faults(driver, path):
    """The texts msk144code was seen to send as free text where its answer is
    not defined: the built-in encoder must send each of them so, symbol for
    symbol."""
    rows = []
    with open(path, encoding="latin-1") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            text, symbols = line.rstrip("\n").split("\t")
            rows.append((text.encode("latin-1"), symbols))
    results = builtin(driver, [text for text, _ in rows])
    faults = []
    for (text, symbols), (mine, rule) in zip(rows, results):
        if mine[0] != symbols or mine[2] != "0.0" or rule[0] not in UNDEFINED:
            faults.append((text, mine, rule))
    return len(rows), faults


UNDEFINED = set()
EMPTY_FRAME = [""]  # the symbols of a payload of 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--driver", required=True)
    parser.add_argument("--count", type=int, default=20000)
    parser.add_argument("--seed", type=int, default=11)
    parser.add_argument("--jobs", type=int, default=min(14, os.cpu_count() or 1))
    parser.add_argument("--show", type=int, default=20)
    parser.add_argument("--generator", choices=["random", "boundary", "traffic"], default="random")
    parser.add_argument("--observed", help="a table of texts msk144code sent as free text")
    parser.add_argument("--golden", help="the encoder's measured table: its messages too")
    parser.add_argument("--message", action="append", default=[],
                        help="compare this message instead of generated ones (repeatable)")
    args = parser.parse_args()

    if shutil.which("msk144code") is None:
        if os.environ.get("CI") == "true":
            sys.exit("compare: msk144code is missing (install wsjtx)")
        print("compare: msk144code is missing; skipped")
        return 0

    started = time.monotonic()
    table = rule_table(args.driver)
    UNDEFINED.update(ident for ident, (kind, _) in table.items() if kind == "undefined")
    EMPTY_FRAME[0] = subprocess.run([args.driver, "--empty-frame"], capture_output=True, check=True,
                                    text=True).stdout.strip()
    if args.message:
        messages = [os.fsencode(m) for m in args.message]
    else:
        make = {"random": make_messages, "boundary": boundary_messages,
                "traffic": traffic_messages}[args.generator]
        messages = make(args.count, args.seed)
        # Every rule's own example, each time: the rule still holds.
        messages += [example.encode("latin-1") for _, example in table.values()]
    if args.golden:
        with open(args.golden, encoding="latin-1") as f:
            messages += [line.split("\t", 1)[0].encode("latin-1") for line in f
                         if line.strip() and not line.startswith("#")]
    clock = time.perf_counter()
    ours = builtin(args.driver, messages)
    builtin_seconds = time.perf_counter() - clock
    chunk = 200
    with ProcessPoolExecutor(max_workers=args.jobs) as pool:
        theirs = [r for part in pool.map(reference_chunk, [messages[i:i + chunk] for i in range(0, len(messages), chunk)]) for r in part]

    mismatches, by_rule = compare(messages, ours, theirs)
    for message, mine, ref, fault in mismatches[:args.show]:
        print(f"MISMATCH {message!r} {fault}")
        print(f"  msk144code: {ref[1]} {ref[2]:4} {ref[3]:20} {ref[4]!r} {len(ref[0])} {ref[0]}")
        print(f"  built-in:   {mine[1]} {mine[2]:4} {mine[3]:20} {mine[4]!r} {len(mine[0])} {mine[0]}")
    failed = bool(mismatches)
    if args.observed:
        count, faults = observed_faults(args.driver, args.observed)
        for text, mine, rule in faults[:args.show]:
            print(f"OBSERVED {text!r}: built-in {mine[2]} {mine[4]!r} rule {rule[0]}, not the free text seen")
        print(f"compare: {count - len(faults)} of {count} texts of {args.observed} sent as the free text seen")
        failed = failed or bool(faults)
    seconds = time.monotonic() - started
    print(f"compare: the built-in encoder took {builtin_seconds:.2f} s for {len(messages)} messages "
          f"({1e6 * builtin_seconds / max(1, len(messages)):.2f} us each, with the driver's reading and printing)")
    undefined = ", ".join(f"{ident} {n}" for ident, n in sorted(by_rule.items())) or "none"
    print(f"compare: {args.generator} generator, seed {args.seed}, {len(messages)} messages; "
          f"undefined answers, checked against the sound answer: {undefined}; "
          f"{len(mismatches)} mismatches, {seconds:.1f} s")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
