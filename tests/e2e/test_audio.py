"""The beacon on the air: --format wav against msk144sim's signal for the
same message, and --read of its own sound (500 ppm slow too), of msk144sim
recordings of every message type 100 Hz either side of the centre, and of
noise alone, which decodes nothing."""

import array
import re
import subprocess
import unittest
import wave

from harness import TARGET, E2ECase, require_tool

# One of each kind the encoder packs.
MESSAGES = [
    ("CQ K1ABC FN42", "1."),             # standard
    ("PA3XYZ/P GM4ABC/P R JO22", "2."),  # /P
    ("TNX 73 GL", "0.0"),                # free text
    ("123456789ABCDEF012", "0.5"),       # telemetry
    ("<W1AW> K9AN", "1."),               # a hashed call
    ("CQ DL/W1AW", "4."),                # a nonstandard call
    ("K1ABC W9XYZ 6A WI", "0.3"),        # field day
    ("TU; W9XYZ K1ABC R 579 MA", "3."),  # RTTY contest
]


def samples_of(path):
    with wave.open(str(path)) as w:
        data = array.array("h", w.readframes(w.getnframes()))
        return w.getframerate(), w.getnchannels(), w.getsampwidth(), data


def correlation(a, b):
    num = sum(x * y for x, y in zip(a, b))
    den = (sum(x * x for x in a) * sum(y * y for y in b)) ** 0.5
    return num / den if den else 0.0


class Audio(E2ECase):
    def make(self, case, message, *options):
        case.env["SYMPACKER_ENCODER"] = "builtin"
        code = case.run_plain(["--format", "wav", *options, message])
        self.assertEqual(code, 0, case.shown())

    def read(self, case, name):
        code = case.run_plain(["--read", name], timeout=120)
        return code, case.stdout.decode("utf-8").replace("\r\n", "\n"), case.stderr.decode("utf-8")

    def test_the_sound_is_msk144sims_signal_for_the_same_message(self):
        sim = require_tool(self, "msk144sim")
        for message, _ in MESSAGES[:4]:
            with self.subTest(message):
                case = self.new_case()
                self.make(case, message)
                rate, channels, width, ours = samples_of(case.work / "MSK144.WAV")
                self.assertEqual((rate, channels, width, len(ours)), (12000, 1, 2, 180000))
                subprocess.run([sim, message, "15", "1500", "2.5", "60", "1"], cwd=case.work,
                               check=True, stdout=subprocess.DEVNULL)
                _, _, _, theirs = samples_of(case.work / "000000_000001.wav")
                # Frame by frame where msk144sim's ping is strong: the same
                # tones, the same phase, the same frame start.
                # (msk144sim's pings fade in and out: a frame whose level
                # changes within it matches less.)
                matches = []
                for start in range(0, 180000 - 864, 864):
                    a, b = ours[start:start + 864], theirs[start:start + 864]
                    if sum(x * x for x in b) / 864 > 1e6:
                        matches.append(correlation(a, b))
                self.assertGreater(len(matches), 20)
                steady = sum(1 for m in matches if m > 0.99)
                self.assertGreater(steady, len(matches) * 0.8, sorted(matches))

    def test_its_own_sound_reads_back_with_its_rate(self):
        for options, rate_line in (((), "Symbol rate: 2000.000 a second (+0 ppm)"),
                                   (("--ppm", "-500", "--centre", "1620"),
                                    "Symbol rate: 1999.000 a second (-500 ppm)")):
            with self.subTest(options):
                case = self.new_case()
                self.make(case, "CQ K1ABC FN42", "--output", "beacon.bin", *options)
                code, out, err = self.read(case, "beacon.bin")
                self.assertEqual(code, 0, out + err)
                self.assertIn('Sends "CQ K1ABC FN42" (type 1., Standard msg)', out)
                self.assertIn("Wrong symbols in the best frame: none", out)
                self.assertIn(rate_line, out)
                centre = "1620.0" if options else "1500.0"
                self.assertIn(f"centre {centre} Hz", out)

    def test_msk144sim_recordings_decode_100_hz_either_side(self):
        sim = require_tool(self, "msk144sim")
        for index, (message, kind) in enumerate(MESSAGES):
            centre = (1400, 1600)[index % 2]
            with self.subTest(message):
                case = self.new_case()
                subprocess.run([sim, message, "15", str(centre), "2.5", "3", "1"],
                               cwd=case.work, check=True, stdout=subprocess.DEVNULL)
                code, out, err = self.read(case, "000000_000001.wav")
                self.assertEqual(code, 0, out + err)
                sent = re.search(r'Sends "([^"]*)" \(type ([^,)]*)', out)
                self.assertIsNotNone(sent, out)
                self.assertEqual(sent.group(2), kind, out)
                self.assertIn(message.split()[-1].strip("<>"), sent.group(1), out)
                found = float(re.search(r"centre ([0-9.]+) Hz", out).group(1))
                self.assertLess(abs(found - centre), 3, out)

    def test_noise_alone_decodes_nothing(self):
        sim = require_tool(self, "msk144sim")
        case = self.new_case()
        subprocess.run([sim, "CQ K1ABC FN42", "15", "1500", "2.5", "-40", "3"], cwd=case.work,
                       check=True, stdout=subprocess.DEVNULL)
        for n in range(1, 4):
            code, out, err = self.read(case, f"000000_00000{n}.wav")
            self.assertEqual(code, 1, out + err)
            self.assertIn("No MSK144 frame decoded.", out)
            self.assertNotIn("Sends", out)

    def test_a_broken_recording_is_refused_with_its_reason(self):
        case = self.new_case()
        case.put("cut.wav", b"RIFF\x24\x00\x00\x00WAVEfmt ")
        code, out, err = self.read(case, "cut.wav")
        self.assertEqual((code, out), (1, ""))
        self.assertIn("cut.wav cannot be read as a recording", err)


if __name__ == "__main__":
    unittest.main()
