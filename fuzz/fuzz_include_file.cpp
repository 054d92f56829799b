// The include file's text for any frame and message, from the renderer
// that the run echoes and writes.
//
// Input: byte 0 picks the case; the next 18 bytes are the frame's, short
// input padded with zeros. Even: the run's own case, a 13-character message
// (the 13 bytes after the frame); the text is compared with the format
// written down independently below. Odd: the message is whatever is left,
// of any length; the text must still hold the header, the message and the
// symbols in order, in nothing but the format's own characters.
#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "app/formats/formats.h"

namespace {

const std::string header = " ;MSK144 symbols stored 8 per byte, MSB first.   Message   ";

// The message as the header's comment holds it: its line breaks blanked,
// so that nothing of it can become an assembler line.
std::string in_header(std::string message)
{
    for (char& c : message)
        if (c == '\r' || c == '\n')
            c = ' ';
    return message;
}

// 18 literals of 8 digits, four to a line, the last line holding two.
std::string expected_file(const std::string& message, const Msk144Symbols& symbols)
{
    std::string file = header + in_header(message) + "\r\n\r\n";
    for (int line = 0; line < 5; ++line) {
        file += "    de  ";
        for (int literal = 0; literal < 4 && line * 4 + literal < 18; ++literal) {
            if (literal > 0)
                file += ", ";
            file += "b'";
            for (int bit = 0; bit < 8; ++bit)
                file += symbols.symbol((line * 4 + literal) * 8 + bit) ? '1' : '0';
            file += "'";
        }
        file += "\r\n";
    }
    return file + "\r\n";
}

std::size_t count_of(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size)
{
    if (size == 0)
        return 0;
    auto byte_at = [&](std::size_t i) -> uint8_t { return i < size ? bytes[i] : 0; };

    Msk144Symbols symbols;
    for (std::size_t i = 0; i < symbols.bytes.size(); ++i)
        symbols.bytes[i] = byte_at(1 + i);
    const std::size_t message_start = 1 + symbols.bytes.size();

    if (bytes[0] % 2 == 0) {
        std::string message;
        for (std::size_t i = 0; i < 13; ++i)
            message.push_back(static_cast<char>(byte_at(message_start + i)));

        std::string file = include_bytes(include_lines(message, symbols));
        FUZZ_CHECK(file.size() == 352);
        FUZZ_CHECK(file == expected_file(message, symbols));
        // Eight lines, each ended by CR LF; after the header and the message
        // nothing but the format's own characters.
        std::string rest = file.substr(header.size() + message.size());
        FUZZ_CHECK(count_of(rest, "\r\n") == 8);
        FUZZ_CHECK(rest.find_first_not_of(" deb',01\r\n") == std::string::npos);
        FUZZ_CHECK(rest.size() >= 4 && rest.compare(rest.size() - 4, 4, "\r\n\r\n") == 0);
        return 0;
    }

    std::string message;
    if (size > message_start)
        message.assign(reinterpret_cast<const char*>(bytes) + message_start, size - message_start);

    std::string file = include_bytes(include_lines(message, symbols));
    FUZZ_CHECK(file.compare(0, header.size(), header) == 0);
    FUZZ_CHECK(file.compare(header.size(), message.size(), in_header(message)) == 0);
    std::string rest = file.substr(header.size() + message.size());
    FUZZ_CHECK(rest.find_first_not_of(" deb',01\r\n") == std::string::npos);
    // Every "\r" stands before an "\n" and every "\n" after an "\r".
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '\r')
            FUZZ_CHECK(i + 1 < rest.size() && rest[i + 1] == '\n');
        if (rest[i] == '\n')
            FUZZ_CHECK(i > 0 && rest[i - 1] == '\r');
    }
    std::string digits;
    for (char c : rest)
        if (c >= '0' && c <= '9')
            digits.push_back(c);
    FUZZ_CHECK(digits == msk144_symbol_text(symbols));
    // A literal opens at every eighth symbol, a "de" at every 32nd.
    FUZZ_CHECK(count_of(rest, "b'") == 18);
    FUZZ_CHECK(count_of(rest, "de") == 5);
    FUZZ_CHECK(rest.size() >= 2 && rest.compare(rest.size() - 2, 2, "\r\n") == 0);
    return 0;
}
