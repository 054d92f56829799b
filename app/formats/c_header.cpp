#include "formats.h"

#include "parts.h"

using namespace format_parts;

namespace {

constexpr std::size_t eeprom_data_row = 8;  // bytes that one __EEPROM_DATA takes

std::string hex_byte(uint8_t value)
{
    static const char hex[] = "0123456789ABCDEF";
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

std::vector<std::string> c_lines(const std::string& message, const Msk144Symbols& symbols)
{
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
    for (uint8_t byte : symbols.bytes)
        lines.push_back("    " + hex_byte(byte) + ", /* " + binary_digits(byte) + " */");
    lines.insert(lines.end(), {"};", "", "#endif", ""});
    return lines;
}

std::vector<std::string> xc8_eeprom_lines(const std::string& message,
                                          const Msk144Symbols& symbols)
{
    std::vector<uint8_t> bytes(symbols.bytes.begin(), symbols.bytes.end());
    std::vector<std::string> lines = {
        c_header(message),
        "/* XC8 places these bytes in the data EEPROM from address 0: the 18 bytes */",
        "/* of symbols, then 0xFF, as the erased EEPROM holds, to fill the last */",
        "/* row of eight. Include this file once, outside any function. */",
    };
    while (bytes.size() % eeprom_data_row != 0)
        bytes.push_back(0xFF);
    for (std::size_t row = 0; row < bytes.size(); row += eeprom_data_row) {
        std::string binary = "/*";
        std::string data = "__EEPROM_DATA(";
        for (std::size_t i = row; i < row + eeprom_data_row; ++i) {
            binary += ' ';
            binary += binary_digits(bytes[i]);
            data += hex_byte(bytes[i]) + (i + 1 < row + eeprom_data_row ? ", " : ");");
        }
        lines.insert(lines.end(), {"", binary + " */", data});
    }
    lines.push_back("");
    return lines;
}

namespace {

// A C integer literal as these files hold one: 0x.., 0.. (octal) or decimal.
bool c_number(const std::string& token, unsigned* value)
{
    if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X'))
        return number_in(token.substr(2), 16, value);
    if (token.size() > 1 && token[0] == '0')
        return number_in(token.substr(1), 8, value);
    return number_in(token, 10, value);
}

// A value of the source and the line it stands on.
struct Value {
    std::string token;
    int line;
};

// The comma-separated values between open and close from place on, with
// their lines; comments are gone from code already.
std::vector<Value> values_between(const std::vector<Line>& code, std::size_t* line,
                                  std::size_t* at, char close)
{
    std::vector<Value> values;
    std::string token;
    int token_line = 0;
    for (; *line < code.size(); ++*line, *at = 0) {
        const std::string& text = code[*line].text;
        for (; *at < text.size(); ++*at) {
            char c = text[*at];
            if (c == ',' || c == close) {
                if (!token.empty())
                    values.push_back({token, token_line});
                token.clear();
                if (c == close) {
                    ++*at;
                    return values;
                }
            } else if (!is_blank(c)) {
                if (token.empty())
                    token_line = code[*line].number;
                token.push_back(c);
            }
        }
    }
    values.push_back({"", 0});  // not closed
    return values;
}

}  // namespace

void format_parts::read_c_source(const std::vector<Line>& lines, BeaconFile* file)
{
    // The header, as the writer makes it: the message up to its " */".
    const std::string header =
        "/* " + include_header_text.substr(include_header_text.find(';') + 1);
    for (const Line& line : lines) {
        std::string text = without_blanks_tabs_returns(line.text);
        if (text.compare(0, header.size(), header) == 0 && text.size() >= header.size() + 3 &&
            text.compare(text.size() - 3, 3, " */") == 0) {
            file->has_message = true;
            file->message = text.substr(header.size(), text.size() - header.size() - 3);
            break;
        }
    }
    // The code without its comments, line by line.
    std::vector<Line> code;
    bool in_comment = false;
    for (const Line& line : lines) {
        std::string text;
        for (std::size_t i = 0; i < line.text.size(); ++i) {
            if (in_comment) {
                if (line.text.compare(i, 2, "*/") == 0) {
                    in_comment = false;
                    ++i;
                }
            } else if (line.text.compare(i, 2, "/*") == 0) {
                in_comment = true;
                ++i;
                text.push_back(' ');
            } else if (line.text.compare(i, 2, "//") == 0) {
                break;
            } else {
                text.push_back(line.text[i]);
            }
        }
        code.push_back({text, line.number});
    }
    // XC8's rows for the data EEPROM, or the array's initializer.
    std::vector<Value> values;
    bool eeprom_rows = false;
    for (std::size_t l = 0; l < code.size(); ++l) {
        for (std::size_t at = code[l].text.find("__EEPROM_DATA"); at != std::string::npos;
             at = l < code.size() ? code[l].text.find("__EEPROM_DATA", at) : std::string::npos) {
            eeprom_rows = true;
            at = code[l].text.find('(', at);
            if (at == std::string::npos)
                break;
            ++at;
            int row_line = code[l].number;
            std::vector<Value> row = values_between(code, &l, &at, ')');
            // XC8's macro takes eight: a row of another count does not build.
            if (row.size() != eeprom_data_row || row.back().line == 0) {
                file->reason = at_line(row_line) + "an __EEPROM_DATA line of " +
                              std::to_string(row.size()) + " values, not " +
                              std::to_string(eeprom_data_row);
                return;
            }
            values.insert(values.end(), row.begin(), row.end());
            if (l >= code.size())
                break;
        }
    }
    if (!eeprom_rows) {
        for (std::size_t l = 0; l < code.size() && values.empty(); ++l) {
            std::size_t name = code[l].text.find(symbols_label);
            if (name == std::string::npos)
                continue;
            // The initializer's braces, on this line or a later one.
            std::size_t at = name;
            while (l < code.size() && (at = code[l].text.find('{', at)) == std::string::npos) {
                ++l;
                at = 0;
            }
            if (l >= code.size())
                break;
            ++at;
            values = values_between(code, &l, &at, '}');
        }
    }
    if (values.empty()) {
        file->reason = "no " + symbols_label + " array and no __EEPROM_DATA line";
        return;
    }
    std::vector<uint8_t> bytes;
    for (const Value& value : values) {
        unsigned byte = 0;
        if (value.line == 0) {
            file->reason = "a list of values is not closed";
            return;
        }
        if (!c_number(value.token, &byte) || byte > 0xFF) {
            file->reason = at_line(value.line) + quoted(value.token) + " is not a byte value";
            return;
        }
        // XC8's last row is filled up with the erased EEPROM's 0xFF.
        if (eeprom_rows && bytes.size() >= static_cast<std::size_t>(frame_byte_count)) {
            if (byte != 0xFF) {
                file->reason = at_line(value.line) + "more than " +
                               std::to_string(frame_byte_count) + " bytes before the 0xFF";
                return;
            }
            continue;
        }
        bytes.push_back(static_cast<uint8_t>(byte));
        file->byte_lines.push_back(value.line);
    }
    if (bytes.size() != static_cast<std::size_t>(frame_byte_count)) {
        file->reason = std::to_string(bytes.size()) + " bytes, not the " +
                       std::to_string(frame_byte_count) + " of a frame";
        file->byte_lines.clear();
        return;
    }
    take_frame(bytes, file);
}
