#include "usage.h"

#include "formats/formats.h"
#include "formats/targets.h"
#include "version.h"

namespace {

const char usage_summary[] =
    "Usage: sympacker [--format NAME] [--output FILE] [MESSAGE]  (sympacker --help for more)";

const char usage_head[] =
    "Usage: sympacker [--format NAME] [--output FILE] [MESSAGE]\n"
    "       sympacker --format wav [--centre HZ] [--period S] [--ppm N] [MESSAGE]\n"
    "       sympacker --read [FILE]       what a beacon's file or a recording sends\n"
    "       sympacker -h | --help | /?    this text\n"
    "       sympacker --version           the version\n"
    "       sympacker -- MESSAGE          a message that begins with -\n"
    "\n"
    "Computes the 144 MSK144 channel symbols of a short message and writes\n"
    "them as a PIC assembler include file: 18 bytes of data EEPROM,\n"
    "8 symbols a byte, first symbol in the most significant bit, in `de' lines\n"
    "of binary literals. The file is shown on the screen as it is written.\n"
    "After a message typed at the prompt a key ends the program (on Windows\n"
    "also in a console window of its own, as a double-click opens); with the\n"
    "message on the command line it ends at once, as a script or a Makefile\n"
    "needs. With standard output no terminal the same lines go there as plain\n"
    "text, errors and warnings to standard error, and no key is waited for.\n"
    "\n"
    "Options, before the message:\n"
    "  --format NAME  the form of the file and its own file name; de by default:\n";

const char usage_text[] =
    "  --output FILE  the file to write instead, here or in another directory;\n"
    "                 in double quotes when its name holds blanks. It is\n"
    "                 replaced as the format's own file is.\n"
    "  --centre HZ    --format wav: the tones 500 Hz either side of HZ (1500)\n"
    "  --period S     --format wav: seconds of sound, the frame repeated (15)\n"
    "  --ppm N        --format wav: the symbol rate N ppm off 2000 a second, as\n"
    "                 a beacon's clock may be (0; -500 is 1999 a second)\n"
    "\n"
    "The message is the rest of the command line after the options, or, when\n"
    "there is none, a line typed at the prompt (or read from standard input\n"
    "when that is no terminal). On POSIX each character outside printable\n"
    "ASCII becomes a blank, and a byte that forms no UTF-8 character '?'. It\n"
    "is upper-cased and passed whole, up to the 37 characters the encoder\n"
    "reads (free text carries 13: a longer one is sent as its first 13, and\n"
    "a row says so); an empty line becomes\n"
    "\"MSK144 TEST  \", no line at all is a failure. Another\n"
    "word that looks like an option is refused (POSIX); to send a message that\n"
    "begins with -, put -- before it: sympacker -- -h. Ctrl+C at the prompt\n"
    "leaves without writing anything.\n"
    "\n"
    "--read reads the 144 symbols back from FILE (MSK144SYMBS.INC when none is\n"
    "named): an include file (de or dw lines, bytes in binary, hex or decimal;\n"
    "or the retlw table), an Intel HEX file, whose data EEPROM holds them\n"
    "(@EEPROM@),\n"
    "or else one retlw table, or a C source in the c or xc8-eeprom format.\n"
    "It says whether they are a valid MSK144 frame, the text and type they\n"
    "send, and whether the include file's header agrees; for a frame that is\n"
    "not valid, how many symbols it is from the nearest valid one and, for one\n"
    "or two, which (symbols 0-143, bytes 0-17, bit 7 the first).\n"
    "A recording (a WAV file, by its content: any sample rate, 8 to 32-bit or\n"
    "float, the first channel) is searched for MSK144 frames within 150 Hz of\n"
    "1500 Hz and 2 % of 2000 symbols a second: the message and type, the\n"
    "frames found and decoded, SNR, centre, the symbols received wrong, and\n"
    "the symbol rate the sender keeps. Nothing is written.\n"
    "\n"
    "Files, in the current directory:\n"
    "  MSK144SYMBS.INC  written (or the file of the format or of --output); an\n"
    "                   earlier one is replaced only by a complete file\n"
    "  MSK144TEMP.TXT   the outside encoder's listing: deleted after the run, kept\n"
    "                   when its symbols are refused\n"
    "  MSK144TEMP.ERR   what the encoder wrote on standard error, kept beside a\n"
    "                   refused listing (its first line is the reason shown)\n"
    "\n"
    "The encoder: MSK144CODE.EXE in the current directory; on POSIX also\n"
    "msk144code there (any letter case, with or without .EXE), else msk144code\n"
    "on the PATH (Debian package wsjtx); the built-in encoder checks its\n"
    "symbols. Where none is found, the built-in encoder does the work. On\n"
    "POSIX one that other users could have put or changed there is not run.\n"
    "\n"
    "Environment:\n"
    "  SYMPACKER_ENCODER  builtin or outside: forces the built-in or the outside\n"
    "                     encoder (a forced outside one goes unchecked)\n"
    "  SYMPACKER_ENCODER_TIMEOUT  seconds the outside encoder may run (1 to\n"
    "                     86400, 60 when unset)\n"
    "  TERM               dumb, or unset: plain text without cursor codes; a\n"
    "                     terminal without colours (vt100): none (POSIX)\n"
    "  NO_COLOR           set and not empty: no colour codes (POSIX)\n"
    "  COMSPEC            the command interpreter that runs the encoder (Windows)\n"
    "\n"
    "Exit codes:\n"
    "  0    the file was written (--read: a valid frame, or one decoded)\n"
    "  1    it was not (or standard output could not be written); the screen\n"
    "       or standard error says why (--read: no valid frame)\n"
    "  2    the command line was refused\n"
    "  130  Ctrl+C at the prompt (POSIX; 1 on Windows), or while the encoder\n"
    "       runs or the run waits for another (POSIX; 143 for SIGTERM, 129 SIGHUP)\n";

// One row for each format, from the table that the program runs on.
std::string format_rows()
{
    std::string rows;
    for (const FormatEntry& entry : symbol_formats) {
        std::string row = "    " + std::string(entry.name);
        // resize both pads and cuts. The file name starts at column 16, which leaves a name 12
        // characters after the four blanks; the description starts at column 33, which leaves the
        // file name 17. Anything longer would lose its end, so a longer entry needs wider columns.
        row.resize(16, ' ');
        row += entry.file_name;
        row.resize(33, ' ');
        rows += row + entry.what + "\n";
    }
    return rows;
}

// Where each family keeps its data EEPROM, from the table the readers use.
std::string eeprom_places()
{
    std::string places;
    for (const Target& target : targets) {
        if (!target.has_eeprom)
            continue;
        places += std::string(places.empty() ? "at " : ", at ") +
                  address_text(target.eeprom_address) + " on " + target.parts;
    }
    return places;
}

}  // namespace

std::string usage_answer(UsageAnswer answer)
{
    std::string name = std::string("sympacker ") + sympacker_version;
    if (answer == UsageAnswer::version)
        return name + "\n";
    std::string text = usage_text;
    text.replace(text.find("@EEPROM@"), 8, eeprom_places());
    return name + " - MSK144 symbols as a PIC include file\n\n" + usage_head + format_rows() + text;
}

std::string usage_line()
{
    return usage_summary;
}

std::string usage_refusal(const std::string& shown_why, const std::string& shown_tail)
{
    return "sympacker: " + shown_why + "\n" + usage_line() + "\n" +
           "Nothing was written. To send it as the message, put -- first: sympacker -- " +
           shown_tail + "\n";
}
