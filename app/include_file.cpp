#include "include_file.h"

#include "platform/console.h"
#include "platform/textfile.h"
#include "listing.h"

namespace {

constexpr int16_t symbols_per_byte = 8;
constexpr int16_t symbols_per_line = 32;

void to_file(IncludeWriter& writer, const std::string& text, bool ends_line)
{
    if (!text.empty() && !file_write(include_file_number, text))
        writer.file_ok = false;
    if (ends_line && !file_new_line(include_file_number))
        writer.file_ok = false;
}

void to_console(const std::string& text, bool ends_line)
{
    con_write(text);
    if (ends_line)
        con_new_line();
}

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

void include_create(IncludeWriter& writer, const std::string& file_name)
{
    writer = IncludeWriter{};
    writer.file_ok = file_open_output(include_file_number, file_name);
}

// The message as the header's comment shows it: a carriage return or line
// feed from the command line would end the comment and hand the rest of the
// message to the assembler as a line of its own, so they become blanks.
std::string header_line(const std::string& message)
{
    std::string line = include_header_text + message;
    for (char& c : line)
        if (c == '\r' || c == '\n')
            c = ' ';
    return line;
}

void include_header(IncludeWriter& writer, const std::string& message)
{
    to_console(include_header_text + message, true);
    to_file(writer, header_line(message), true);
    to_console("", true);
    to_file(writer, "", true);
}

// A data line goes out whole, in one write to the console and one to the
// file, rather than symbol by symbol: the same bytes for far fewer calls.
void include_symbol(IncludeWriter& writer, int16_t value)
{
    SymbolPiece piece = symbol_piece(writer.index, value);
    writer.line += piece.text;
    if (piece.ends_line) {
        to_console(writer.line, true);
        to_file(writer, writer.line, true);
        writer.line.clear();
    }
    ++writer.index;
}

void include_finish(IncludeWriter& writer)
{
    // A line left open by a short symbol sequence shows as far as it got;
    // the file's line end then closes it.
    to_console(writer.line, false);
    to_file(writer, writer.line, true);
    writer.line.clear();
}

void include_close(IncludeWriter& writer)
{
    if (!file_close(include_file_number))
        writer.file_ok = false;
}

std::string include_file_bytes(const std::string& message, const std::vector<int16_t>& values)
{
    std::string bytes = header_line(message) + "\r\n\r\n";
    int16_t index = 0;
    for (int16_t value : values) {
        SymbolPiece piece = symbol_piece(index++, value);
        bytes += piece.text;
        if (piece.ends_line)
            bytes += "\r\n";
    }
    return bytes + "\r\n";
}
