#include "formats.h"

#include "parts.h"

using namespace format_parts;

namespace {

constexpr std::size_t eeprom_data_row = 8;  // bytes that one __EEPROM_DATA takes

std::string hex_byte(const std::string& digits)
{
    static const char hex[] = "0123456789ABCDEF";
    unsigned value = 0;
    for (char digit : digits)
        value = value << 1 | (digit == '1' ? 1u : 0u);
    return std::string("0x") + hex[value >> 4] + hex[value & 15];
}

// The header line as a C comment: the message may not end the comment
// early, nor open one inside it.
std::string c_header(const std::string& message)
{
    std::string text = include_header_text.substr(include_header_text.find(';') + 1) + message;
    std::string safe;
    for (std::size_t i = 0; i < text.size(); ++i) {
        safe.push_back(text[i]);
        bool star_slash = text[i] == '*' && i + 1 < text.size() && text[i + 1] == '/';
        bool slash_star = text[i] == '/' && i + 1 < text.size() && text[i + 1] == '*';
        if (star_slash || slash_star)
            safe.push_back(' ');
    }
    return "/* " + safe + " */";
}

}  // namespace

std::vector<std::string> c_lines(const std::string& message, const std::vector<int16_t>& values)
{
    std::vector<std::string> bytes = byte_digits(values);
    std::vector<std::string> lines = {
        c_header(message),
        "/* Symbol n is bit 7 - n % 8 of " + symbols_label + "[n / 8]. */",
        "",
        "#ifndef MSK144_SYMBOLS_H",
        "#define MSK144_SYMBOLS_H",
        "",
        "static const unsigned char " + symbols_label + "[" +
            std::to_string(frame_byte_count) + "] = {",
    };
    for (const std::string& digits : bytes)
        lines.push_back("    " + hex_byte(digits) + ", /* " + digits + " */");
    lines.insert(lines.end(), {"};", "", "#endif", ""});
    return lines;
}

std::vector<std::string> xc8_eeprom_lines(const std::string& message,
                                          const std::vector<int16_t>& values)
{
    std::vector<std::string> bytes = byte_digits(values);
    std::vector<std::string> lines = {
        c_header(message),
        "/* XC8 places these bytes in the data EEPROM from address 0: the 18 bytes */",
        "/* of symbols, then 0xFF, as the erased EEPROM holds, to fill the last */",
        "/* row of eight. Include this file once, outside any function. */",
    };
    while (bytes.size() % eeprom_data_row != 0)
        bytes.push_back("11111111");
    for (std::size_t row = 0; row < bytes.size(); row += eeprom_data_row) {
        std::string binary = "/*";
        std::string data = "__EEPROM_DATA(";
        for (std::size_t i = row; i < row + eeprom_data_row; ++i) {
            binary += " " + bytes[i];
            data += hex_byte(bytes[i]) + (i + 1 < row + eeprom_data_row ? ", " : ");");
        }
        lines.insert(lines.end(), {"", binary + " */", data});
    }
    lines.push_back("");
    return lines;
}
