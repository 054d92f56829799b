#include "include_file.h"

#include "platform/console.h"
#include "listing.h"

namespace {

constexpr int16_t symbols_per_byte = 8;
// Has to stay a multiple of symbols_per_byte: symbol_piece looks for the end of a line only where
// a byte ends.
constexpr int16_t symbols_per_line = 32;

}  // namespace

// Works from the index alone, so symbols can be fed in one at a time. Index 0 opens both line and
// literal and gives "    de  b'1" for a 1; index 7 closes the literal with "', "; index 31 closes
// it and ends the line.
SymbolPiece symbol_piece(int16_t index, int16_t value)
{
    SymbolPiece piece;
    if (index % symbols_per_line == 0)
        piece.text += "    de  ";
    if (index % symbols_per_byte == 0)
        piece.text += "b'";
    piece.text += std::to_string(value);
    if (index % symbols_per_byte == symbols_per_byte - 1) {
        // The last symbol has to be tested apart: 143 % 32 is 15, the middle of a line, so
        // otherwise the fifth data line would trail a comma and stay open.
        if (index % symbols_per_line == symbols_per_line - 1 || index == symbol_count - 1) {
            piece.text += "'";
            piece.ends_line = true;
        } else {
            piece.text += "', ";
        }
    }
    return piece;
}

std::vector<std::string> include_lines(const std::string& message,
                                       const std::vector<int16_t>& values)
{
    std::vector<std::string> lines = {include_header_text + message, ""};
    std::string line;
    int16_t index = 0;
    for (int16_t value : values) {
        SymbolPiece piece = symbol_piece(index++, value);
        line += piece.text;
        if (piece.ends_line) {
            lines.push_back(line);
            line.clear();
        }
    }
    // Pushed even when empty: 144 symbols give the header, an empty line, five data lines and this
    // one, eight in all.
    lines.push_back(line);
    return lines;
}

std::string include_bytes(const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const std::string& line : lines) {
        for (char c : line)
            bytes.push_back(c == '\r' || c == '\n' ? ' ' : c);
        bytes += "\r\n";
    }
    return bytes;
}

// A data line goes out whole, in one write to the console, rather than
// symbol by symbol: the same cells for far fewer calls.
void echo_include(const std::vector<std::string>& lines)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        con_write(lines[i]);
        if (i + 1 < lines.size())
            con_new_line();
    }
}

// Compares whole names, case included. The pointer leads into the constant table, so it stays
// valid for the whole run and is not the caller's to free.
const FormatEntry* find_format(const std::string& name)
{
    for (const FormatEntry& entry : symbol_formats)
        if (name == entry.name)
            return &entry;
    return nullptr;
}

const FormatEntry& format_entry(SymbolFormat format)
{
    for (const FormatEntry& entry : symbol_formats)
        if (entry.format == format)
            return entry;
    return symbol_formats[0];
}

namespace {

constexpr std::size_t symbol_byte_count = symbol_count / symbols_per_byte;
constexpr std::size_t eeprom_data_row = 8;  // bytes that one __EEPROM_DATA takes

// The symbols' bytes, each as its eight digits, the first symbol first.
std::vector<std::string> byte_digits(const std::vector<int16_t>& values)
{
    std::vector<std::string> bytes;
    // Adding on the left keeps the unsigned arithmetic from wrapping when there are fewer than
    // eight values. A remainder short of a byte is dropped, so 143 values give 17 strings.
    for (std::size_t i = 0; i + symbols_per_byte <= values.size(); i += symbols_per_byte) {
        std::string digits;
        for (std::size_t bit = 0; bit < symbols_per_byte; ++bit)
            digits += std::to_string(values[i + bit]);
        bytes.push_back(digits);
    }
    return bytes;
}

std::string hex_byte(const std::string& digits)
{
    static const char hex[] = "0123456789ABCDEF";
    unsigned value = 0;
    // Shifts the digits in from the right, so the first of eight ends up as bit 7: "11000000"
    // gives 192, written 0xC0. More than eight digits could carry value >> 4 past the end of hex.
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

std::vector<std::string> retlw_lines(const std::string& message,
                                     const std::vector<std::string>& bytes)
{
    std::vector<std::string> lines = {
        include_header_text + message,
        " ;A program-memory table for a PIC without data EEPROM: with a byte number",
        " ;0 to 17 in W, \"call " + symbols_label + "\" returns that byte in W. The table",
        " ;must not cross a 256-word page: set PCLATH to high " + symbols_label,
        " ;first on a mid-range PIC; on a baseline PIC (PIC10F, PIC12F5xx) it must",
        " ;lie in the first 256 words of a page, as a call's target must.",
        "",
        symbols_label,
        "        addwf   PCL, f",
    };
    for (const std::string& digits : bytes)
        lines.push_back("        retlw   b'" + digits + "'");
    lines.push_back("        if high(" + symbols_label + ") != high($ - 1)");
    lines.push_back("          error \"" + symbols_label + " crosses a 256-word page\"");
    lines.push_back("        endif");
    // A baseline PIC is the one whose include file has no PCLATH: its call
    // and its computed jump clear bit 8 of the address.
    lines.push_back("        ifndef PCLATH");
    lines.push_back("          if " + symbols_label + " & 0x100");
    lines.push_back("            error \"" + symbols_label +
                    " is past the first 256 words a call reaches\"");
    lines.push_back("          endif");
    lines.push_back("        endif");
    lines.push_back("");
    return lines;
}

std::vector<std::string> c_lines(const std::string& message,
                                 const std::vector<std::string>& bytes)
{
    std::vector<std::string> lines = {
        c_header(message),
        "/* Symbol n is bit 7 - n % 8 of " + symbols_label + "[n / 8]. */",
        "",
        "#ifndef MSK144_SYMBOLS_H",
        "#define MSK144_SYMBOLS_H",
        "",
        "static const unsigned char " + symbols_label + "[" +
            std::to_string(symbol_byte_count) + "] = {",
    };
    for (const std::string& digits : bytes)
        lines.push_back("    " + hex_byte(digits) + ", /* " + digits + " */");
    lines.insert(lines.end(), {"};", "", "#endif", ""});
    return lines;
}

std::vector<std::string> xc8_eeprom_lines(const std::string& message,
                                          std::vector<std::string> bytes)
{
    std::vector<std::string> lines = {
        c_header(message),
        "/* XC8 places these bytes in the data EEPROM from address 0: the 18 bytes */",
        "/* of symbols, then 0xFF, as the erased EEPROM holds, to fill the last */",
        "/* row of eight. Include this file once, outside any function. */",
    };
    // 18 bytes leave 2 beyond the full rows, so six are added to make 24, three rows. The row loop
    // reads eight entries at a time and relies on this.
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

}  // namespace

std::vector<std::string> format_lines(SymbolFormat format, const std::string& message,
                                      const std::vector<int16_t>& values)
{
    switch (format) {
    case SymbolFormat::de: break;
    case SymbolFormat::retlw: return retlw_lines(message, byte_digits(values));
    case SymbolFormat::c: return c_lines(message, byte_digits(values));
    case SymbolFormat::xc8_eeprom: return xc8_eeprom_lines(message, byte_digits(values));
    case SymbolFormat::wav: break;
    }
    return include_lines(message, values);
}
