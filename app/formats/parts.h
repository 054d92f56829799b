// What the formats' writers and readers share, inside app/formats/ only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "beacon_file.h"

namespace format_parts {

inline constexpr int symbols_per_byte = 8;

// A byte of symbols as its eight binary digits, the first symbol first.
std::string binary_digits(uint8_t byte);

// A line of a file read back, and its number from 1.
struct Line {
    std::string text;
    int number;
};

// Lines end at CR LF, CR or LF alone, whichever the editor wrote, and a
// Ctrl-Z ends the text, as old editors left one at its end (editor); or as
// gpasm reads its source (assembler): at LF alone, a CR a blank, a Ctrl-Z a
// byte like the others (which gpasm refuses outside a comment).
enum class LineEnds { editor, assembler };
inline constexpr char ctrl_z = 0x1A;
std::vector<Line> lines_of(const std::string& bytes, LineEnds ends = LineEnds::editor);

bool is_blank(char c);  // blank, tab, or a CR inside an assembler's line
// The text without is_blank characters around it.
std::string without_blanks_tabs_returns(const std::string& text);
std::string lower(std::string text);  // A-Z in lower case
// A piece of the file as a fault may quote it: printable ASCII only, cut short.
std::string quoted(const std::string& text);
std::string at_line(int number);  // "line N: "
int digit_value(char c);  // 0-9, then a-z (either case) from 10; 99 for others
// Digits of one radix, up to 0xFFFF; false for anything else.
bool number_in(const std::string& digits, int radix, unsigned* value);

// The readers of each kind of file: they fill file, or set its fault.
void read_include(const std::vector<Line>& lines, BeaconFile* file);
void read_hex(const std::vector<Line>& lines, BeaconFile* file);
void read_c_source(const std::vector<Line>& lines, BeaconFile* file);

// The frame of the 18 bytes a reader found, into file.
void take_frame(const std::vector<uint8_t>& bytes, BeaconFile* file);

}  // namespace format_parts
