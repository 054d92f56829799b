#include "formats.h"

#include "parts.h"

using namespace format_parts;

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

std::string format_parts::binary_digits(uint8_t byte)
{
    std::string digits;
    for (int bit = symbols_per_byte - 1; bit >= 0; --bit)
        digits.push_back(byte >> bit & 1 ? '1' : '0');
    return digits;
}

std::vector<std::string> format_lines(SymbolFormat format, const std::string& message,
                                      const Msk144Symbols& symbols)
{
    return format_entry(format).lines(message, symbols);
}
