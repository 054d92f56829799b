"""The example beacons, built by gpasm from the file the tool writes for a
message and run in the simulator gpsim: examples/beacon.asm (PIC16F628A)
from the include file, its symbols in the data EEPROM, and
examples/beacon12f508.asm (PIC12F508, no data EEPROM) from the retlw table.
Each sends the symbols of the encoder's own listing at 2000 symbols a
second, frame after frame. And the firmware layout that the README and the
manual page show is the example's own text."""

import os
import re
import shutil
import subprocess
import unittest

from harness import (DEFAULT_MESSAGE, ELISION, EXAMPLE, EXAMPLE_12F508, INCLUDE, RETLW_TABLE,
                     E2ECase, firmware_layout, listing_label, manual_page_firmware,
                     manual_page_text, readme_snippets, require_tool)

# Entered at the prompt, one of each kind of message.
MESSAGES = [
    "CQ K1ABC FN42",   # standard
    "TNX 73 GL",       # free text
    "0123456789ABC",   # telemetry
    "CQ PJ4/K1ABC",    # a nonstandard call
    "",                # Enter alone: the default "MSK144 TEST  "
]

SYMBOL_CYCLES = 500  # 4 MHz clock, 4 clocks a cycle, 2000 symbols a second
EDGE = 3             # cycles either side of a window's edge where RB0 may change
SYMBOL_PIN = 0       # RB0 (GP0 on the PIC12F508) carries the symbols
KEY_PIN = 1          # RB1 (GP1) keys the transmitter, from the first symbol on
SETUP_CYCLES = 1000  # the most the example may take to start its first symbol
NEXT_FRAME = 16      # symbols of the second frame checked: two EEPROM bytes

GPSIM_COMMANDS = """load {stem}.cod
log on {port}.log
log w {port}
break c {cycles}
run
quit
"""

# Baseline words of the PIC12F508: retlw k is 0x800 | k; addwf PCL, f is
# 0x1E2.
RETLW = 0x800
ADDWF_PCL_F = 0x1E2


def port_writes(log, port):
    """(cycle, value) of each write of the port in a gpsim log. Each logged
    event opens with a line holding its cycle counter; the writes follow it."""
    writes, cycle, seen = [], None, set()
    for line in log.splitlines():
        event = re.match(r"0x([0-9A-Fa-f]+) \S+ 0x[0-9A-Fa-f]+ ", line)
        if event:
            cycle = int(event.group(1), 16)
            continue
        write = re.search(rf"Wrote: 0x([0-9A-Fa-f]+) to {port}\(", line)
        if write:
            assert cycle is not None and cycle not in seen, f"no cycle of its own for {line!r}"
            seen.add(cycle)
            writes.append((cycle, int(write.group(1), 16)))
    return writes


def pin(value, number):
    return value >> number & 1


class Beacon(E2ECase):

    def test_firmware_layout_is_cut_from_the_example(self):
        layout = firmware_layout().splitlines()
        self.assertIn(ELISION, layout)
        # Its lines, but for the elisions, in the example's order.
        remaining = iter(EXAMPLE.read_text().splitlines())
        for line in layout:
            if line != ELISION:
                self.assertIn(line, remaining, "not the example's next line")

    def test_readme_and_manual_page_show_the_examples_layout(self):
        require_tool(self, "man")
        self.assertEqual(readme_snippets(), [firmware_layout()])
        self.assertEqual(manual_page_firmware(manual_page_text()), firmware_layout())

    def test_example_sends_the_encoders_symbols(self):
        gpasm, gpsim = require_tool(self, "gpasm"), require_tool(self, "gpsim")
        for raw in MESSAGES:
            with self.subTest(raw):
                symbols, case = self.written_by_real_encoder(raw, sent=raw or DEFAULT_MESSAGE)
                self.assertIsNotNone(case.get(INCLUDE))
                shutil.copyfile(EXAMPLE, case.work / EXAMPLE.name)
                self.assert_firmware(*self.assemble(gpasm, case.work, EXAMPLE.name), symbols)
                self.assert_beacon_sends(gpsim, case.work, EXAMPLE, "portb", symbols)

    def test_12f508_example_sends_the_encoders_symbols_from_the_retlw_table(self):
        gpasm, gpsim = require_tool(self, "gpasm"), require_tool(self, "gpsim")
        # Messages of their own, none of the other beacon's.
        for raw in ["CQ W9XYZ EN37", "TNX BOB 73 GL", "FEDCBA9876543"]:
            with self.subTest(raw):
                symbols, case = self.written_by_real_encoder(raw, ["--format", "retlw"])
                self.assertEqual(case.files(), [RETLW_TABLE])
                shutil.copyfile(EXAMPLE_12F508, case.work / EXAMPLE_12F508.name)
                memory, listing = self.assemble(gpasm, case.work, EXAMPLE_12F508.name)
                table = listing_label(listing, "msk144_symbols")
                self.assertIsNotNone(table, "no label msk144_symbols in the listing")

                def word(address):
                    return memory[2 * address] | memory[2 * address + 1] << 8

                # The computed jump, then one retlw for each byte, in order.
                self.assertEqual(word(table), ADDWF_PCL_F)
                self.assertEqual([word(table + 1 + i) for i in range(18)],
                                 [RETLW | int(symbols[i:i + 8], 2) for i in range(0, 144, 8)])
                self.assert_beacon_sends(gpsim, case.work, EXAMPLE_12F508, "gpio", symbols)

    def test_beacons_on_the_air_decode_with_the_symbol_rate_they_keep(self):
        """The symbol pin's trace, cycle by cycle, turned into sound by the
        tool's own modulator at the PIC's real timing (4 MHz: a cycle is a
        microsecond), and read back by --read: the message, and the rate the
        firmware keeps, also for firmware made slow on purpose."""
        gpasm, gpsim = require_tool(self, "gpasm"), require_tool(self, "gpsim")
        driver = os.environ.get("SYMPACKER_AUDIO_DRIVER")
        if not driver:
            self.fail("SYMPACKER_AUDIO_DRIVER does not name the audio driver")
        # (example, format, port, an edit of its source, cycles a symbol)
        slower_timer = ("        movlw   PERIOD - 1\n", "        movlw   PERIOD      ; one count long\n")
        extra_nop = ("        goto    next_symbol\n\n        end",
                     "        nop                     ; a cycle too many\n"
                     "        goto    next_symbol\n\n        end")
        cases = [(EXAMPLE, "de", "portb", None, 500),
                 (EXAMPLE, "de", "portb", slower_timer, 502),
                 (EXAMPLE_12F508, "retlw", "gpio", None, 500),
                 (EXAMPLE_12F508, "retlw", "gpio", extra_nop, 501)]
        frames = 40
        for example, kind, port, edit, cycles in cases:
            with self.subTest(example=example.name, cycles=cycles):
                case = self.new_case()
                case.env["SYMPACKER_ENCODER"] = "builtin"
                self.assertEqual(case.run_plain(["--format", kind, "CQ W9XYZ EN37"]), 0, case.shown())
                source = example.read_text()
                if edit:
                    self.assertIn(edit[0], source)
                    source = source.replace(edit[0], edit[1])
                (case.work / example.name).write_text(source)
                self.assemble(gpasm, case.work, example.name)
                writes = self.simulate(gpsim, case.work, example.stem, port,
                                       SETUP_CYCLES + frames * 144 * cycles)
                keyed = [(c, pin(v, SYMBOL_PIN)) for c, v in writes if pin(v, KEY_PIN)]
                self.assertEqual({b - a for (a, _), (b, _) in zip(keyed, keyed[1:])}, {cycles})
                first = keyed[0][0]
                trace = "".join(f"{(c - first) * 1e-6:.9f} {level}\n" for c, level in keyed)
                (case.work / "trace.txt").write_text(trace)
                subprocess.run([driver, "--levels", "trace.txt", "air.wav", "1500"], cwd=case.work,
                               check=True, timeout=60)
                code = case.run_plain(["--read", "air.wav"], timeout=120)
                out = case.stdout.decode()
                self.assertEqual(code, 0, out)
                self.assertIn('Sends "CQ W9XYZ EN37" (type 1., Standard msg)', out)
                self.assertIn("Wrong symbols in the best frame: none", out)
                rate = re.search(r"Symbol rate: ([0-9.]+) a second \(([-+][0-9]+) ppm\)", out)
                self.assertIsNotNone(rate, out)
                want_ppm = (500 / cycles - 1) * 1e6
                self.assertLess(abs(int(rate.group(2)) - want_ppm), 3, out)
                self.assertLess(abs(float(rate.group(1)) - 2000 * 500 / cycles), 0.006, out)

    def assert_beacon_sends(self, gpsim, work, example, port, symbols):
        symbol_count = 144 + NEXT_FRAME
        end = SETUP_CYCLES + (symbol_count + 1) * SYMBOL_CYCLES
        writes = self.simulate(gpsim, work, example.stem, port, end)
        self.assert_symbols_sent(writes, end, symbols, symbol_count)

    def simulate(self, gpsim, work, stem, port, cycles):
        """Runs a built example in gpsim, without a window, for this many
        cycles; returns its writes of the port."""
        commands = GPSIM_COMMANDS.format(stem=stem, port=port, cycles=cycles)
        (work / "simulate.stc").write_text(commands)
        run = subprocess.run([gpsim, "-i", "-S", "disable", "-c", "simulate.stc"], cwd=work,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, timeout=120, text=True)
        self.assertEqual(run.returncode, 0, run.stdout)
        # The run ended at the cycle break, not at a fault of the program.
        self.assertIn(f"cycle break: {cycles:#x} = {cycles}", run.stdout)
        return port_writes((work / f"{port}.log").read_text(), port)

    def assert_symbols_sent(self, writes, end, symbols, symbol_count):
        keyed = [i for i, (_, value) in enumerate(writes) if pin(value, KEY_PIN)]
        self.assertTrue(keyed, f"the transmitter was never keyed: {writes[:5]}")
        first = keyed[0]
        for cycle, value in writes[:first]:
            self.assertEqual(pin(value, SYMBOL_PIN), 0, f"RB0 high at cycle {cycle}, before keying")
        start = writes[first][0]
        self.assertLessEqual(start + symbol_count * SYMBOL_CYCLES, end,
                             f"the first symbol started only at cycle {start}")
        sending = writes[first:]
        for cycle, value in sending:
            self.assertEqual(pin(value, KEY_PIN), 1, f"transmitter off at cycle {cycle}")

        # RB0 changes only near a window's edge; in between it holds a level.
        level = None
        for cycle, value in sending:
            if pin(value, SYMBOL_PIN) != level:
                level = pin(value, SYMBOL_PIN)
                offset = (cycle - start) % SYMBOL_CYCLES
                self.assertTrue(offset <= EDGE or offset >= SYMBOL_CYCLES - EDGE,
                                f"RB0 changed at cycle {cycle}, {offset} cycles into symbol "
                                f"{(cycle - start) // SYMBOL_CYCLES}")

        def rb0_at(cycle):
            return [pin(v, SYMBOL_PIN) for c, v in sending if c <= cycle][-1]

        sent = "".join(str(rb0_at(start + k * SYMBOL_CYCLES + SYMBOL_CYCLES // 2))
                       for k in range(symbol_count))
        self.assertEqual(sent[:144], symbols, "the first frame")
        self.assertEqual(sent[144:], symbols[:NEXT_FRAME], "the start of the next frame")
        # The example writes each symbol on the same cycle of its window.
        self.assertEqual({b - a for (a, _), (b, _) in zip(sending, sending[1:])},
                         {SYMBOL_CYCLES})


if __name__ == "__main__":
    unittest.main()
