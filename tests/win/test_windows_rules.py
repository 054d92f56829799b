"""Rules of the Windows build, proven on sympacker.exe under Wine, without a
terminal: the command tail as Windows hands it over (started by the
launcher with exact command lines), the command interpreter named by
"comspec", an include file that another process holds open or that is
read-only, and the line rules of listings.

The message shows in the include file's header and in the argument the fake
encoder records, so each case checks both, and the exit code.

Environment (set by CTest): SYMPACKER_WINE_ENV, SYMPACKER_EXE, SYMPACKER_E2E_CANARY,
SYMPACKER_LAUNCHER, SYMPACKER_WIN_FAKE_ENCODER.
"""

import os
import re
import shutil
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
# The harness's expectations for the Windows program (its message keeps every
# byte), though these cases run it without a terminal.
os.environ["SYMPACKER_E2E_WINE"] = "1"
from harness import (ANY_KEY, EARLIER_INCLUDE, FIXTURES, INCLUDE, LISTING,  # noqa: E402
                     closing_lines, fresh_directory, include_bytes, listing_symbols, run_lines,
                     windows_path, without_running_row)

WINE_ENV = os.environ.get("SYMPACKER_WINE_ENV", "")
EXE = os.environ.get("SYMPACKER_EXE", "")
LAUNCHER = os.environ.get("SYMPACKER_LAUNCHER", "")
FAKE = os.environ.get("SYMPACKER_WIN_FAKE_ENCODER", "")

LISTING_FIXTURE = FIXTURES / "cq-k1abc-fn42.txt"


class WindowsCase:
    def __init__(self, test):
        for name, value in (("wine-env", WINE_ENV), ("sympacker.exe", EXE),
                            ("launcher", LAUNCHER), ("fake encoder", FAKE)):
            if not value or not Path(value).is_file():
                test.fail(f"{name} is not built: {value!r}")
        if shutil.which("wine") is None:
            test.fail("wine is needed and not installed")
        self.root = fresh_directory(test, prefix="sympacker-win-")
        self.work = self.root / "work"
        self.work.mkdir()
        self.env = {"SYMPACKER_FAKE_ARGV": windows_path(self.root / "argv"),
                    "SYMPACKER_FAKE_LISTING": windows_path(LISTING_FIXTURE)}
        shutil.copyfile(FAKE, self.work / "MSK144CODE.EXE")

    def run(self, line, options=(), stdin=b""):
        """Starts sympacker.exe with the command line `line`, exactly."""
        line_file = self.root / "line"
        line_file.write_bytes(line.encode("utf-8"))
        env = {k: v for k, v in os.environ.items() if not k.startswith("SYMPACKER_FAKE_")}
        env.update(self.env)
        command = [WINE_ENV, "wine", LAUNCHER, f"--line={windows_path(line_file)}",
                   *options, windows_path(EXE)]
        proc = subprocess.run(command, cwd=self.work, env=env, input=stdin,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        self.stdout, self.stderr = proc.stdout, proc.stderr
        self.output = proc.stdout + proc.stderr
        return proc.returncode

    def include(self):
        path = self.work / INCLUDE
        return path.read_bytes() if path.exists() else None

    def encoder_args(self):
        path = self.root / "argv"
        if not path.exists():
            return None
        return [a.decode("utf-8") for a in path.read_bytes().split(b"\0")[:-1]]

    def files(self):
        return sorted(p.name for p in self.work.iterdir())


class CommandTail(unittest.TestCase):
    """The tail as the program finds it in the command line Windows gives."""

    CASES = [
        # (command line, the include file's message, what the encoder gets):
        # the tail upper-cased, the default for none; the encoder gets a
        # blank for a tab and no double quotes.
        ("sympacker.exe", "MSK144 TEST  ", "MSK144 TEST  "),
        ("sympacker.exe   cq dx  ", "CQ DX  ", "CQ DX  "),
        ('"C:\\Program Files\\sympacker.exe"cq', "CQ", "CQ"),
        ('"C:\\Program Files\\sympacker.exe"   cq dx', "CQ DX", "CQ DX"),
        ('"sympacker.exe cq dx', "MSK144 TEST  ", "MSK144 TEST  "),
        ("sympacker.exe\tcq", "\tCQ", " CQ"),
        ('sympacker.exe "cq dx"', '"CQ DX"', "CQ DX"),
        ("  cq", "CQ", "CQ"),
        ("sympacker.exe    ", "MSK144 TEST  ", "MSK144 TEST  "),
        ("sympacker.exe cq dx test 123", "CQ DX TEST 123", "CQ DX TEST 123"),
        ("SYMPACKER cq\t dx", "CQ\t DX", "CQ  DX"),
    ]

    def test_tail_rules(self):
        symbols = listing_symbols(LISTING_FIXTURE.read_bytes())
        for line, message, argument in self.CASES:
            with self.subTest(line=line):
                case = WindowsCase(self)
                # An empty tail reads the line: an empty one, the default message.
                code = case.run(line, stdin=b"\r\n")
                self.assertEqual(code, 0, case.output)
                self.assertEqual(case.include(), include_bytes(message, symbols))
                self.assertEqual(case.encoder_args(), [argument])
                self.assertEqual(case.files(), ["MSK144CODE.EXE", INCLUDE])

    def test_an_empty_tail_takes_the_typed_line(self):
        case = WindowsCase(self)
        symbols = listing_symbols(LISTING_FIXTURE.read_bytes())
        self.assertEqual(case.run("sympacker.exe ", stdin=b"hello 50%\r\n"), 0, case.output)
        self.assertEqual(case.include(), include_bytes("HELLO 50%", symbols))
        self.assertEqual(case.encoder_args(), ["HELLO 50"])


class HelpSwitches(unittest.TestCase):
    """Help and the version as Windows users ask for them: the slash forms
    in any letter case, -?, blanks around the word; nothing else happens.
    With anything more, or after --, such a word is the message."""

    VERSION = (Path(__file__).resolve().parents[2] / "CMakeLists.txt").read_text().split(
        "project(sympacker VERSION ", 1)[1].split()[0]

    def test_answered(self):
        for line, answer in (("sympacker.exe /? ", "Usage:"), ("sympacker.exe /H", "Usage:"),
                             ("sympacker.exe /help", "Usage:"), ("sympacker.exe /HELP  ", "Usage:"),
                             ("sympacker.exe -?", "Usage:"), ("sympacker.exe \t--help ", "Usage:"),
                             ("sympacker.exe --version ", f"sympacker {self.VERSION}")):
            with self.subTest(line=line):
                case = WindowsCase(self)
                (case.work / INCLUDE).write_bytes(EARLIER_INCLUDE)
                self.assertEqual(case.run(line), 0, case.output)
                self.assertIn(answer.encode(), case.output)
                self.assertIsNone(case.encoder_args())
                self.assertEqual(case.include(), EARLIER_INCLUDE)
                self.assertEqual(case.files(), ["MSK144CODE.EXE", INCLUDE])

    def test_with_more_they_are_the_message(self):
        symbols = listing_symbols(LISTING_FIXTURE.read_bytes())
        for line, message in (("sympacker.exe -- /h", "/H"), ("sympacker.exe /h x", "/H X"),
                              ("sympacker.exe -H", "-H"), ("sympacker.exe /hh ", "/HH ")):
            with self.subTest(line=line):
                case = WindowsCase(self)
                self.assertEqual(case.run(line), 0, case.output)
                self.assertEqual(case.encoder_args(), [message])
                self.assertEqual(case.include(), include_bytes(message, symbols))


class Output(unittest.TestCase):
    """--output as Windows users type it: a path with backslashes and blanks in
    double quotes, in another directory."""

    def test_a_quoted_path_elsewhere_gets_the_format(self):
        case = WindowsCase(self)
        firmware = case.root / "fw dir"
        firmware.mkdir()
        line = 'sympacker.exe --format retlw --output "..\\fw dir\\TABLE.INC" cq'
        self.assertEqual(case.run(line), 0, case.output)
        self.assertEqual(case.encoder_args(), ["CQ"])
        symbols = listing_symbols(LISTING_FIXTURE.read_bytes())
        table = (firmware / "TABLE.INC").read_bytes().decode("latin-1")
        self.assertEqual(re.findall(r"retlw +b'([01]{8})'", table),
                         [symbols[i:i + 8] for i in range(0, 144, 8)])
        self.assertIn("\r\nmsk144_symbols\r\n", table)
        self.assertEqual(sorted(p.name for p in firmware.iterdir()), ["TABLE.INC"])
        self.assertEqual(case.files(), ["MSK144CODE.EXE"])


class RefusedOptions(unittest.TestCase):
    """Options that cannot be used refuse the command line as on POSIX: exit
    code 2, why and the usage line on standard error, nothing run or
    written. (A word that is no option is the message on Windows.)"""

    def test_refused_with_the_usage(self):
        for line, why in (
                ("sympacker.exe --format bogus cq", "--format bogus: the format is one of"),
                ("sympacker.exe --format", "--format needs a format: de, retlw"),
                ("sympacker.exe --output", "--output needs a file name"),
                ("sympacker.exe --output a*.inc cq", "--output a*.inc: a file name cannot"),
                ('sympacker.exe --output "a.inc cq', "--output: a value in double quotes needs"),
                ("sympacker.exe --output a --output b cq", "--output is given twice"),
                ("sympacker.exe --ppm 3 cq", "--ppm is for --format wav alone")):
            with self.subTest(line=line):
                case = WindowsCase(self)
                (case.work / INCLUDE).write_bytes(EARLIER_INCLUDE)
                self.assertEqual(case.run(line), 2, case.output)
                errors = case.stderr.decode("latin-1")
                self.assertIn(why, errors)
                self.assertIn("\r\nNothing was written\r\nUsage: sympacker [--format NAME]",
                              errors)
                self.assertNotIn(ANY_KEY, case.output.decode("latin-1"))
                self.assertIsNone(case.encoder_args())
                self.assertEqual(case.include(), EARLIER_INCLUDE)
                self.assertEqual(case.files(), ["MSK144CODE.EXE", INCLUDE])


class Interpreter(unittest.TestCase):
    """ "comspec" names the interpreter that runs the encoder."""

    def test_the_encoder_is_started_by_its_whole_name(self):
        # The interpreter, given the bare word, would start any of these
        # first (.COM before .EXE), and a canary leaves PWNED where it runs.
        canary = Path(os.environ.get("SYMPACKER_E2E_CANARY", ""))
        if not canary.is_file():
            self.fail(f"the canary is not built: {canary}")
        case = WindowsCase(self)
        shutil.copyfile(canary, case.work / "MSK144CODE.COM")
        (case.work / "MSK144CODE.BAT").write_bytes(b"@echo planted> PWNED\r\n")
        (case.work / "MSK144CODE.CMD").write_bytes(b"@echo planted> PWNED\r\n")
        self.assertEqual(case.run("sympacker.exe cq"), 0, case.output)
        self.assertEqual(case.encoder_args(), ["CQ"])
        self.assertEqual(case.include(),
                         include_bytes("CQ", listing_symbols(LISTING_FIXTURE.read_bytes())))
        self.assertNotIn("PWNED", case.files())

    def test_unset_or_naming_nothing_starts_nothing(self):
        for options in (["--unset=COMSPEC"], ["--set=COMSPEC=C:\\nowhere\\cmd.exe"]):
            with self.subTest(options=options):
                case = WindowsCase(self)
                (case.work / INCLUDE).write_bytes(EARLIER_INCLUDE)
                self.assertEqual(case.run("sympacker.exe cq", options), 1, case.output)
                self.assertIsNone(case.encoder_args())
                self.assertEqual(case.include(), EARLIER_INCLUDE)
                self.assertEqual(case.files(), ["MSK144CODE.EXE", INCLUDE])

    def test_a_stale_listing_is_not_taken_for_a_new_one(self):
        case = WindowsCase(self)
        (case.work / LISTING).write_bytes(LISTING_FIXTURE.read_bytes().replace(b"\n", b"\r\n"))
        (case.work / INCLUDE).write_bytes(EARLIER_INCLUDE)
        self.assertEqual(case.run("sympacker.exe cq", ["--unset=COMSPEC"]), 1, case.output)
        self.assertEqual(case.include(), EARLIER_INCLUDE)
        self.assertNotIn(LISTING, case.files())


class IncludeFile(unittest.TestCase):
    """An include file that cannot be replaced stays byte for byte."""

    def test_held_open_by_another_process(self):
        case = WindowsCase(self)
        (case.work / INCLUDE).write_bytes(EARLIER_INCLUDE)
        code = case.run("sympacker.exe cq", [f"--hold={windows_path(case.work / INCLUDE)}"])
        self.assertEqual(code, 1, case.output)
        self.assertEqual(case.include(), EARLIER_INCLUDE)
        self.assertEqual(case.files(), ["MSK144CODE.EXE", INCLUDE])  # no temporary, no listing

    def test_read_only(self):
        case = WindowsCase(self)
        (case.work / INCLUDE).write_bytes(EARLIER_INCLUDE)
        os.chmod(case.work / INCLUDE, 0o444)  # Wine's read-only attribute
        self.assertEqual(case.run("sympacker.exe cq"), 1, case.output)
        self.assertEqual(case.include(), EARLIER_INCLUDE)
        self.assertEqual(case.files(), ["MSK144CODE.EXE", INCLUDE])


class ListingLines(unittest.TestCase):
    """A listing's lines end at CR, with or without LF; a lone LF is data."""

    def listing_case(self, data):
        case = WindowsCase(self)
        fixture = case.root / "listing"
        fixture.write_bytes(data)
        case.env["SYMPACKER_FAKE_LISTING"] = windows_path(fixture)
        case.env["SYMPACKER_FAKE_RAW"] = "1"
        (case.work / INCLUDE).write_bytes(EARLIER_INCLUDE)
        return case

    def test_carriage_returns_alone_end_lines(self):
        data = LISTING_FIXTURE.read_bytes().replace(b"\n", b"\r")
        case = self.listing_case(data)
        self.assertEqual(case.run("sympacker.exe cq"), 0, case.output)
        self.assertEqual(case.include(), include_bytes("CQ", listing_symbols(data)))

    def test_line_feeds_alone_make_one_line_without_symbols(self):
        case = self.listing_case(LISTING_FIXTURE.read_bytes())
        self.assertEqual(case.run("sympacker.exe cq"), 1, case.output)
        self.assertEqual(case.include(), EARLIER_INCLUDE)
        self.assertIn(LISTING, case.files())  # kept for the user to look at



class PlantedEntries(unittest.TestCase):
    """Whatever stands under the tool's names: a directory or a read-only
    file under the include file's name is kept and the run fails; under the
    listing's name a file of any kind is removed first, a directory or a
    read-only file makes the run refuse before the encoder runs; the old
    temporary name is never touched; the include file is written under a
    name of its own (CREATE_NEW) and no temporary file is left."""

    def run_case(self, plant, want_code, encoder_runs):
        case = WindowsCase(self)
        (case.work / INCLUDE).write_bytes(EARLIER_INCLUDE)
        planted = plant(case.work)
        before = sorted(p.name for p in case.work.iterdir())
        code = case.run("sympacker.exe cq")
        self.assertEqual(code, want_code, case.output)
        self.assertEqual(case.encoder_args() is not None, encoder_runs)
        symbols = listing_symbols(LISTING_FIXTURE.read_bytes())
        if want_code == 0:
            self.assertEqual(case.include(), include_bytes("CQ", symbols))
        elif (case.work / INCLUDE).is_file():
            self.assertEqual(case.include(), EARLIER_INCLUDE)
        left = [n for n in case.files() if n.endswith(".tmp") and n != INCLUDE + ".tmp"]
        self.assertEqual(left, [], "a temporary file was left")
        self.assertNotIn("SYMPACKER.LCK", case.files())
        return case, planted, before

    def test_a_directory_under_the_include_files_name(self):
        def plant(work):
            (work / INCLUDE).unlink()
            (work / INCLUDE).mkdir()
        case, _, _ = self.run_case(plant, 1, True)
        self.assertTrue((case.work / INCLUDE).is_dir())

    def test_a_directory_or_read_only_file_under_the_listings_name(self):
        def directory(work):
            (work / LISTING.lower()).mkdir()

        def read_only(work):
            (work / LISTING).write_bytes(b"stale")
            os.chmod(work / LISTING, 0o444)
        for plant in (directory, read_only):
            with self.subTest(plant.__name__):
                case, _, before = self.run_case(plant, 1, False)
                self.assertEqual(case.files(), before)

    def test_a_hidden_listing_is_removed_first(self):
        def plant(work):
            (work / LISTING).write_bytes(b"stale")
            subprocess.run([WINE_ENV, "wine", "cmd", "/c", "attrib", "+h", LISTING],
                           cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=60)
        case, _, _ = self.run_case(plant, 0, True)
        self.assertNotIn(LISTING, case.files())

    def test_the_old_temporary_name_is_never_touched(self):
        def directory(work):
            (work / (INCLUDE + ".tmp")).mkdir()

        def read_only(work):
            (work / (INCLUDE + ".tmp")).write_bytes(b"planted")
            os.chmod(work / (INCLUDE + ".tmp"), 0o444)
        for plant in (directory, read_only):
            with self.subTest(plant.__name__):
                case, _, _ = self.run_case(plant, 0, True)
                entry = case.work / (INCLUDE + ".tmp")
                self.assertTrue(entry.is_dir() or entry.read_bytes() == b"planted")

    def test_a_link_at_the_include_files_name_stays_a_link(self):
        # Wine shows a link of the file system as Windows shows its own.
        case = WindowsCase(self)
        firmware = case.root / "firmware"
        firmware.mkdir()
        (firmware / "symbols.inc").write_bytes(EARLIER_INCLUDE)
        os.symlink("../firmware/symbols.inc", case.work / INCLUDE)
        self.assertEqual(case.run("sympacker.exe cq"), 0, case.output)
        self.assertTrue((case.work / INCLUDE).is_symlink())
        symbols = listing_symbols(LISTING_FIXTURE.read_bytes())
        self.assertEqual((firmware / "symbols.inc").read_bytes(), include_bytes("CQ", symbols))
        self.assertEqual(sorted(p.name for p in firmware.iterdir()), ["symbols.inc"])

    def test_an_encoder_that_is_no_program(self):
        case = WindowsCase(self)
        (case.work / "MSK144CODE.EXE").write_bytes(b"echo not a program\r\n")
        (case.work / INCLUDE).write_bytes(EARLIER_INCLUDE)
        self.assertEqual(case.run("sympacker.exe cq"), 1, case.output)
        self.assertEqual(case.include(), EARLIER_INCLUDE)
        self.assertEqual(case.files(), ["MSK144CODE.EXE", INCLUDE])

    def test_a_lock_file_that_no_run_holds_is_taken_over(self):
        # As a run that the system went down with leaves it.
        case = WindowsCase(self)
        (case.work / "SYMPACKER.LCK").write_bytes(b"")
        self.assertEqual(case.run("sympacker.exe cq"), 0, case.output)
        self.assertEqual(case.encoder_args(), ["CQ"])
        self.assertEqual(case.include(),
                         include_bytes("CQ", listing_symbols(LISTING_FIXTURE.read_bytes())))
        self.assertEqual(case.files(), ["MSK144CODE.EXE", INCLUDE])

    def test_a_lock_that_another_process_holds_makes_the_run_wait_then_give_up(self):
        case = WindowsCase(self)
        (case.work / INCLUDE).write_bytes(EARLIER_INCLUDE)
        (case.work / "SYMPACKER.LCK").write_bytes(b"")
        self.assertEqual(case.run("sympacker.exe cq", ["--hold=SYMPACKER.LCK"]), 1, case.output)
        self.assertIn(b"Another run of SYMPACKER is still using this directory", case.stderr)
        self.assertIsNone(case.encoder_args())
        self.assertEqual(case.include(), EARLIER_INCLUDE)

    def test_runs_at_once_take_turns(self):
        case = WindowsCase(self)
        other = FIXTURES / "hello-world.txt"  # another valid frame
        references = {"CQ": include_bytes("CQ", listing_symbols(LISTING_FIXTURE.read_bytes())),
                      "DX": include_bytes("DX", listing_symbols(other.read_bytes()))}
        for pair in range(4):
            runs = []
            for message, fixture in (("cq", LISTING_FIXTURE), ("dx", other)):
                line_file = case.root / f"line-{message}"
                line_file.write_bytes(f"sympacker.exe {message}".encode())
                env = {k: v for k, v in os.environ.items()
                       if not k.startswith("SYMPACKER_FAKE_")}
                env["SYMPACKER_FAKE_LISTING"] = windows_path(fixture)
                env["SYMPACKER_FAKE_SLEEP_MS"] = "300"
                runs.append(subprocess.Popen(
                    [WINE_ENV, "wine", LAUNCHER, f"--line={windows_path(line_file)}",
                     windows_path(EXE)], cwd=case.work, env=env, stdin=subprocess.DEVNULL,
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            codes = [run.wait(timeout=120) for run in runs]
            self.assertEqual(codes, [0, 0], f"pair {pair}")
            self.assertIn(case.include(), list(references.values()), f"pair {pair}")
            self.assertEqual(case.files(), ["MSK144CODE.EXE", INCLUDE], f"pair {pair}")


class Scripted(unittest.TestCase):
    """Run from a script, with standard output and error redirected: plain
    lines on standard output (CR LF), failures on standard error, no key
    asked for; redirected input without a line is no message; a hung
    encoder is ended with all it started at its time limit."""

    def test_plain_lines_and_no_key(self):
        case = WindowsCase(self)
        symbols = listing_symbols(LISTING_FIXTURE.read_bytes())
        self.assertEqual(case.run("sympacker.exe cq k1abc fn42"), 0, case.output)
        lines = run_lines("CQ K1ABC FN42", symbols) + closing_lines(key_wait=False)
        self.assertEqual(without_running_row(case.stdout.decode("latin-1")),
                         "".join("".join(t for t, _ in line) + "\r\n" for line in lines))
        self.assertEqual(case.stderr, b"")
        self.assertEqual(case.include(), include_bytes("CQ K1ABC FN42", symbols))

    def test_input_without_a_line_keeps_the_earlier_include(self):
        # An empty file or pipe; no standard input handle at all, as a
        # scheduler may start the program.
        for name, options, said in (
                ("input that ends at once", [],
                 b"No message was given: the input ended before any character\r\n"),
                ("no standard input", ["--no-input"],
                 b"The message cannot be read from standard input\r\n"
                 b"There is no standard input\r\n")):
            with self.subTest(name):
                case = WindowsCase(self)
                (case.work / INCLUDE).write_bytes(EARLIER_INCLUDE)
                self.assertEqual(case.run("sympacker.exe", options, stdin=b""), 1, case.output)
                self.assertIn(said + b"Nothing was written\r\n", case.stderr)
                self.assertIsNone(case.encoder_args())
                self.assertEqual(case.include(), EARLIER_INCLUDE)
                self.assertEqual(case.files(), ["MSK144CODE.EXE", INCLUDE])

    def test_a_hung_encoder_is_ended_at_its_time_limit(self):
        case = WindowsCase(self)
        (case.work / INCLUDE).write_bytes(EARLIER_INCLUDE)
        case.env["SYMPACKER_ENCODER_TIMEOUT"] = "1"
        case.env["SYMPACKER_FAKE_SLEEP_MS"] = "100000"  # past the run's own time limit
        self.assertEqual(case.run("sympacker.exe cq"), 1, case.output)
        self.assertIn(b"The encoder is running (Ctrl+C stops it)\r\n", case.stdout)
        self.assertIn(b"The encoder took too long\r\n"
                      b"MSK144CODE.EXE did not end within 1 second: it was ended\r\n",
                      case.stderr)
        self.assertEqual(case.include(), EARLIER_INCLUDE)
        # The listing is gone, which an encoder that ran on would hold open.
        self.assertEqual(case.files(), ["MSK144CODE.EXE", INCLUDE])


if __name__ == "__main__":
    unittest.main()
