// The include file's text for any symbol values and message, from the
// renderer that the run echoes and writes.
//
// Input: byte 0 picks the case. Even: the run's own case, 144 values (the
// next 144 bytes mod 10) and a 13-character message (the 13 bytes after
// them), short input padded with zeros; the text is compared with the
// format written down independently below. Odd: byte 1 is the number of
// values (0-255), then the values, then the message of whatever length is
// left; the text must still hold the header, the message and the values in
// order, in nothing but the format's own characters.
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
std::string expected_file(const std::string& message, const std::vector<int16_t>& values)
{
    std::string file = header + in_header(message) + "\r\n\r\n";
    for (int line = 0; line < 5; ++line) {
        file += "    de  ";
        for (int literal = 0; literal < 4 && line * 4 + literal < 18; ++literal) {
            if (literal > 0)
                file += ", ";
            file += "b'";
            for (int bit = 0; bit < 8; ++bit)
                file += static_cast<char>('0' + values[(line * 4 + literal) * 8 + bit]);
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

    if (bytes[0] % 2 == 0) {
        std::vector<int16_t> values;
        for (std::size_t i = 0; i < 144; ++i)
            values.push_back(static_cast<int16_t>(byte_at(1 + i) % 10));
        std::string message;
        for (std::size_t i = 0; i < 13; ++i)
            message.push_back(static_cast<char>(byte_at(145 + i)));

        std::string file = include_bytes(include_lines(message, values));
        FUZZ_CHECK(file.size() == 352);
        FUZZ_CHECK(file == expected_file(message, values));
        // Eight lines, each ended by CR LF; after the header and the message
        // nothing but the format's own characters.
        std::string rest = file.substr(header.size() + message.size());
        FUZZ_CHECK(count_of(rest, "\r\n") == 8);
        FUZZ_CHECK(rest.find_first_not_of(" deb',0123456789\r\n") == std::string::npos);
        FUZZ_CHECK(rest.size() >= 4 && rest.compare(rest.size() - 4, 4, "\r\n\r\n") == 0);
        return 0;
    }

    std::size_t count = byte_at(1);
    std::vector<int16_t> values;
    for (std::size_t i = 0; i < count; ++i)
        values.push_back(static_cast<int16_t>(byte_at(2 + i) % 10));
    std::string message;
    if (size > 2 + count)
        message.assign(reinterpret_cast<const char*>(bytes) + 2 + count, size - 2 - count);

    std::string file = include_bytes(include_lines(message, values));
    FUZZ_CHECK(file.compare(0, header.size(), header) == 0);
    FUZZ_CHECK(file.compare(header.size(), message.size(), in_header(message)) == 0);
    std::string rest = file.substr(header.size() + message.size());
    FUZZ_CHECK(rest.find_first_not_of(" deb',0123456789\r\n") == std::string::npos);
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
    std::string written;
    for (int16_t v : values)
        written.push_back(static_cast<char>('0' + v));
    FUZZ_CHECK(digits == written);
    // A literal opens at every eighth value, a "de" at every 32nd.
    FUZZ_CHECK(count_of(rest, "b'") == (count + 7) / 8);
    FUZZ_CHECK(count_of(rest, "de") == (count + 31) / 32);
    FUZZ_CHECK(rest.size() >= 2 && rest.compare(rest.size() - 2, 2, "\r\n") == 0);
    return 0;
}
