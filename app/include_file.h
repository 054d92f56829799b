// The include file: the symbols as PIC EEPROM data, 8 to a byte with the
// first in the most significant bit, four bytes to a `de` line. The run
// echoes on the console and writes to the file what include_lines returns.
// The other formats carry the same bytes for other toolchains and for PICs
// without data EEPROM; format_lines gives any format's lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// The forms the symbols can be written in, each with a file name of its own.
enum class SymbolFormat { de, retlw, c, xc8_eeprom, wav };

struct FormatEntry {
    SymbolFormat format;
    const char* name;       // as --format takes it
    const char* file_name;  // written when no other is named
    const char* what;       // what the file holds, in the user's words
};

inline constexpr FormatEntry symbol_formats[] = {
    {SymbolFormat::de, "de", "MSK144SYMBS.INC", "data EEPROM bytes in de lines (gpasm, MPASM)"},
    {SymbolFormat::retlw, "retlw", "MSK144TBL.INC", "a program-memory retlw table"},
    {SymbolFormat::c, "c", "MSK144SYMBS.H", "a C array (XC8, sdcc, avr-gcc)"},
    {SymbolFormat::xc8_eeprom, "xc8-eeprom", "MSK144EEPROM.H", "XC8 __EEPROM_DATA lines"},
    {SymbolFormat::wav, "wav", "MSK144.WAV", "MSK144 sound, 12 kHz WAV"},
};

// The default format's file.
inline const std::string include_file_name = symbol_formats[0].file_name;

// The entry of a format named exactly so; null for any other name.
const FormatEntry* find_format(const std::string& name);
const FormatEntry& format_entry(SymbolFormat format);

// The label of the retlw table and the name of the C array.
inline const std::string symbols_label = "msk144_symbols";

// A format's lines, in the shape include_lines has: the file's final line end
// closes the last one. The formats other than de need the 144 symbols of 0
// and 1 that check_listing lets through. The sound's lines are the include
// file's, for the console: its file holds the samples.
std::vector<std::string> format_lines(SymbolFormat format, const std::string& message,
                                      const std::vector<int16_t>& values);
