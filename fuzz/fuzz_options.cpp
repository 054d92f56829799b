// The command line's options and the formats they choose, from the code the
// run uses.
//
// Input: byte 0 picks the case. Even: the rest is a command tail (below).
// Odd: the next 18 bytes are the symbols' bytes and the rest the message; in every
// format the bytes come back from the file in order, and in the C formats
// the message can neither end the first comment nor open another.
#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "app/formats/formats.h"
#include "app/command_line.h"
#include "platform/system.h"

namespace {

// The tail as a Windows command line gives it, and as the words a shell
// splits it into at its blanks: whatever read_command makes of it, a message
// it takes is the tail's own end, and a file it takes is one that the rules
// let through.
void check_tail(const std::string& tail)
{
    CommandArguments windows;
    windows.tail = tail;
    CommandArguments shell;
    shell.split_by_shell = true;
    shell.tail = tail;
    std::size_t at = 0;
    for (std::size_t blank; (blank = tail.find(' ', at)) != std::string::npos; at = blank + 1)
        shell.words.push_back(tail.substr(at, blank - at));
    if (!tail.empty())
        shell.words.push_back(tail.substr(at));
    for (const CommandArguments* arguments : {&windows, &shell}) {
        Command command = read_command(*arguments, platform_services());
        if (command.action != CommandAction::run || !command.reason.empty())
            continue;
        FUZZ_CHECK(tail.size() >= command.message.size());
        if (arguments == &windows) {
            FUZZ_CHECK(tail.compare(tail.size() - command.message.size(),
                                    command.message.size(), command.message) == 0);
        } else {
            // The shell's words are the system's bytes, of which the message
            // is the code page's text: one byte for each character.
            bool found = false;
            std::size_t least = command.message.size();
            for (std::size_t length = least; !found && length <= tail.size() &&
                                             length <= 4 * least;
                 ++length)
                found = platform_services().message_text(tail.substr(tail.size() - length)) ==
                        command.message;
            FUZZ_CHECK(found);
        }
        for (char c : command.output)
            FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != '?' && c != '*' &&
                       c != '"');
        FUZZ_CHECK(!output_file(command).empty());
    }
}

// The bytes of a file, read back from the literals each format writes, from
// where its data begins.
std::vector<unsigned> bytes_in(SymbolFormat format, const std::string& file)
{
    // The sound's lines, for the console, are the include file's.
    const bool de = format == SymbolFormat::de || format == SymbolFormat::wav;
    bool binary = de || format == SymbolFormat::retlw;
    const std::string mark = binary ? "b'" : "0x";
    const std::size_t width = binary ? 8 : 2;
    const char* data = de                              ? "\r\n    de  "
                       : format == SymbolFormat::retlw ? "\r\nmsk144_symbols\r\n"
                       : format == SymbolFormat::c     ? "] = {\r\n"
                                                       : "\r\n__EEPROM_DATA(";
    std::vector<unsigned> bytes;
    std::size_t at = file.find(data);
    FUZZ_CHECK(at != std::string::npos);
    for (at = file.find(mark, at); at != std::string::npos; at = file.find(mark, at + 1)) {
        std::string digits = file.substr(at + mark.size(), width);
        FUZZ_CHECK(digits.size() == width &&
                   digits.find_first_not_of(binary ? "01" : "0123456789ABCDEF") ==
                       std::string::npos);
        bytes.push_back(static_cast<unsigned>(std::stoul(digits, nullptr, binary ? 2 : 16)));
    }
    return bytes;
}

void check_formats(const uint8_t* symbol_bytes, const std::string& message)
{
    Msk144Symbols symbols;
    std::vector<unsigned> want;
    for (int i = 0; i < 18; ++i) {
        want.push_back(symbol_bytes[i]);
        symbols.bytes[i] = symbol_bytes[i];
    }
    for (const FormatEntry& entry : symbol_formats) {
        std::vector<std::string> lines = format_lines(entry.format, message, symbols);
        std::string file = include_bytes(lines);
        std::vector<unsigned> got = bytes_in(entry.format, file);
        if (entry.format == SymbolFormat::xc8_eeprom) {
            FUZZ_CHECK(got.size() == 24);
            for (std::size_t i = 18; i < 24; ++i)
                FUZZ_CHECK(got[i] == 0xFF);
            got.resize(18);
        }
        FUZZ_CHECK(got == want);
        std::string first = file.substr(0, file.find("\r\n"));
        // One line: a line break of the message is a blank in the file.
        FUZZ_CHECK(first.find_first_of("\r\n") == std::string::npos);
        if (entry.format == SymbolFormat::c || entry.format == SymbolFormat::xc8_eeprom) {
            FUZZ_CHECK(first.size() >= 6 && first.compare(0, 3, "/* ") == 0 &&
                       first.compare(first.size() - 3, 3, " */") == 0);
            std::string inner = first.substr(2, first.size() - 4);
            FUZZ_CHECK(inner.find("*/") == std::string::npos);
            FUZZ_CHECK(inner.find("/*") == std::string::npos);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size)
{
    if (size == 0)
        return 0;
    if (bytes[0] % 2 == 0) {
        check_tail(std::string(reinterpret_cast<const char*>(bytes) + 1, size - 1));
        return 0;
    }
    if (size < 19)
        return 0;
    check_formats(bytes + 1, std::string(reinterpret_cast<const char*>(bytes) + 19, size - 19));
    return 0;
}
