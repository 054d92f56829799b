// The include file: the symbols as PIC EEPROM data, 8 to a byte with the
// first in the most significant bit, four bytes to a `de` line. The run
// echoes on the console and writes to the file what include_lines returns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline const std::string include_file_name = "MSK144SYMBS.INC";
inline const std::string include_header_text =
    " ;MSK144 symbols stored 8 per byte, MSB first.   Message   ";

// The text that the symbol at index adds to its data line, and whether it
// ends that line.
struct SymbolPiece {
    std::string text;
    bool ends_line = false;
};

SymbolPiece symbol_piece(int16_t index, int16_t value);

// The file's lines for a message and its symbol values: the header with the
// message, an empty line, the data lines, and last the line that the file's
// final line end closes: empty after a finished data line, else the data
// line that a short sequence left open.
std::vector<std::string> include_lines(const std::string& message,
                                       const std::vector<int16_t>& values);

// The file's bytes: every line ended by CR LF. A CR or LF inside a line (the
// message's) becomes a blank, so that nothing of the message can end the
// header's comment and start an assembler line of its own.
std::string include_bytes(const std::vector<std::string>& lines);

// The console echo of the lines: each on a row of its own, but the last,
// which shows as far as it got, without a line end.
void echo_include(const std::vector<std::string>& lines);
