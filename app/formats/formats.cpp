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

std::vector<std::string> format_parts::byte_digits(const std::vector<int16_t>& values)
{
    std::vector<std::string> bytes;
    for (std::size_t i = 0; i + symbols_per_byte <= values.size(); i += symbols_per_byte) {
        std::string digits;
        for (std::size_t bit = 0; bit < symbols_per_byte; ++bit)
            digits += std::to_string(values[i + bit]);
        bytes.push_back(digits);
    }
    return bytes;
}

std::vector<std::string> format_lines(SymbolFormat format, const std::string& message,
                                      const std::vector<int16_t>& values)
{
    return format_entry(format).lines(message, values);
}
