#include "include_file.h"

#include "platform/console.h"
#include "listing.h"

namespace {

constexpr int16_t symbols_per_byte = 8;
constexpr int16_t symbols_per_line = 32;

}  // namespace

SymbolPiece symbol_piece(int16_t index, int16_t value)
{
    SymbolPiece piece;
    if (index % symbols_per_line == 0)
        piece.text += "    de  ";
    if (index % symbols_per_byte == 0)
        piece.text += "b'";
    piece.text += std::to_string(value);
    if (index % symbols_per_byte == symbols_per_byte - 1) {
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
