#include "usage.h"

#include "include_file.h"
#include "version.h"

namespace {

const char usage_head[] =
    "Usage: sympacker [--format NAME] [--output FILE] [MESSAGE]\n"
    "       sympacker --read [FILE]       what a beacon's file sends (below)\n"
    "       sympacker -h | --help | /?    this text\n"
    "       sympacker --version           the version\n"
    "\n"
    "Computes the 144 MSK144 channel symbols of a short message and writes\n"
    "them as a PIC assembler include file: 18 bytes of data EEPROM,\n"
    "8 symbols a byte, first symbol in the most significant bit, in `de' lines\n"
    "of binary literals. The file is shown on the screen as it is written; a\n"
    "key ends the program.\n"
    "\n"
    "Options, before the message:\n"
    "  --format NAME  the form of the file and its own file name; de by default:\n";

const char usage_text[] =
    "  --output FILE  the file to write instead, here or in another directory;\n"
    "                 in double quotes when its name holds blanks. It is\n"
    "                 replaced as the format's own file is.\n"
    "\n"
    "The message is the rest of the command line after the options, or, when\n"
    "there is none, a line typed at the prompt (or read from standard input\n"
    "when that is no terminal). It is upper-cased and cut to 13 characters;\n"
    "empty, it becomes \"MSK144 TEST  \". To send one of the words above as the\n"
    "message, put -- before it: sympacker -- -h. Ctrl+C at the prompt leaves\n"
    "without writing anything.\n"
    "\n"
    "--read reads the 144 symbols back from FILE (MSK144SYMBS.INC when none is\n"
    "named): an include file (de or dw lines, bytes in binary, hex or decimal)\n"
    "or an Intel HEX file, whose data EEPROM at 0x2100 holds them. It says\n"
    "whether they are a valid MSK144 frame, the text and type they send, and\n"
    "whether the include file's header agrees; for a frame that is not valid,\n"
    "how many symbols it is from the nearest valid one and, for one or two,\n"
    "which (symbols 0-143, bytes 0-17, bit 7 the first). Nothing is written.\n"
    "\n"
    "Files, in the current directory:\n"
    "  MSK144SYMBS.INC  written (or the file of the format or of --output); an\n"
    "                   earlier one is replaced only by a complete file\n"
    "  MSK144TEMP.TXT   the outside encoder's listing, deleted after the run\n"
    "\n"
    "The encoder: MSK144CODE.EXE in the current directory; on POSIX also\n"
    "msk144code there (any letter case, with or without .EXE), else msk144code\n"
    "on the PATH (Debian package wsjtx); the built-in encoder checks its\n"
    "symbols. Where none is found, the built-in encoder does the work.\n"
    "\n"
    "Environment:\n"
    "  SYMPACKER_ENCODER  builtin or outside: forces the built-in or the outside\n"
    "                     encoder (a forced outside one goes unchecked)\n"
    "  TERM               dumb, or unset: plain text without cursor codes (POSIX)\n"
    "  NO_COLOR           set and not empty: no colour codes (POSIX)\n"
    "  COMSPEC            the command interpreter that runs the encoder (Windows)\n"
    "\n"
    "Exit codes:\n"
    "  0    the file was written (--read: a valid frame)\n"
    "  1    it was not; the screen says why (--read: no valid frame)\n"
    "  130  Ctrl+C at the prompt (POSIX; 1 on Windows)\n";

// One row for each format, from the table that the program runs on.
std::string format_rows()
{
    std::string rows;
    for (const FormatEntry& entry : symbol_formats) {
        std::string row = "    " + std::string(entry.name);
        row.resize(16, ' ');
        row += entry.file_name;
        row.resize(33, ' ');
        rows += row + entry.what + "\n";
    }
    return rows;
}

}  // namespace

std::string command_line_answer(const std::string& tail)
{
    if (tail == "-h" || tail == "--help" || tail == "/?")
        return std::string("sympacker ") + sympacker_version +
               " - MSK144 symbols as a PIC include file\n\n" + usage_head + format_rows() +
               usage_text;
    if (tail == "--version")
        return std::string("sympacker ") + sympacker_version + "\n";
    return {};
}
