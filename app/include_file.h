// The include file writer: the symbols as PIC EEPROM data, 8 to a byte with
// the first in the most significant bit, four bytes to a `de` line, echoed
// on the console as they are written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline const std::string include_file_name = "MSK144SYMBS.INC";
inline constexpr int16_t include_file_number = 2;
inline const std::string include_header_text =
    " ;MSK144 symbols stored 8 per byte, MSB first.   Message   ";

// The text that one symbol adds to its data line, and whether it ends that
// line.
struct SymbolPiece {
    std::string text;
    bool ends_line = false;
};

SymbolPiece symbol_piece(int16_t index, int16_t value);

// The include file's first line for a message.
std::string header_line(const std::string& message);

struct IncludeWriter {
    int16_t index = 0;  // advanced once per symbol, never reset
    bool file_ok = true;  // every open and write on the file succeeded
    std::string line;  // the data line so far, written out when it ends
};

// Creates (or empties) the file under file_name as file number 2.
void include_create(IncludeWriter& writer, const std::string& file_name);
void include_header(IncludeWriter& writer, const std::string& message);
void include_symbol(IncludeWriter& writer, int16_t value);
// The file's empty last line; the console gets nothing.
void include_finish(IncludeWriter& writer);
void include_close(IncludeWriter& writer);

// The whole file for a message and its symbol values, as the writer makes it.
std::string include_file_bytes(const std::string& message, const std::vector<int16_t>& values);
