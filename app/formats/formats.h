// The forms a beacon's symbols are written in, as one table: each format's
// name, file and writer, and the file its writer and reader share
// (assembler.cpp: de and retlw; c_header.cpp: c and xc8-eeprom). The
// default is the include file: the symbols as PIC EEPROM data, 8 to a byte
// with the first in the most significant bit, four bytes to a `de` line. The
// run echoes on the console and writes to the file what format_lines
// returns. Reading a beacon's file back: beacon_file.h; the PIC families and
// their addresses: targets.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "msk144/msk144.h"

inline const std::string include_header_text =
    " ;MSK144 symbols stored 8 per byte, MSB first.   Message   ";

// The label of the retlw table and the name of the C array.
inline const std::string symbols_label = "msk144_symbols";

// A format's lines for a message and its frame, in the shape that
// include_lines has: the file's final line end closes the last one.
using FormatWriter = std::vector<std::string> (*)(const std::string& message,
                                                  const Msk144Symbols& symbols);

// The de format. The file's lines: the header with the message, an empty
// line, the data lines, and last an empty line, which the file's final line
// end closes.
std::vector<std::string> include_lines(const std::string& message, const Msk144Symbols& symbols);

// The other formats carry the same bytes for other toolchains and for PICs
// without data EEPROM.
std::vector<std::string> retlw_lines(const std::string& message, const Msk144Symbols& symbols);
std::vector<std::string> c_lines(const std::string& message, const Msk144Symbols& symbols);
std::vector<std::string> xc8_eeprom_lines(const std::string& message,
                                          const Msk144Symbols& symbols);

enum class SymbolFormat { de, retlw, c, xc8_eeprom, wav };

struct FormatEntry {
    SymbolFormat format;
    const char* name;  // as --format takes it
    const char* file_name;  // written when no other is named
    const char* what;  // what the file holds, in the user's words
    FormatWriter lines;
};

inline constexpr FormatEntry symbol_formats[] = {
    {SymbolFormat::de, "de", "MSK144SYMBS.INC", "data EEPROM bytes in de lines (gpasm, MPASM)",
     include_lines},
    {SymbolFormat::retlw, "retlw", "MSK144TBL.INC", "a program-memory retlw table", retlw_lines},
    {SymbolFormat::c, "c", "MSK144SYMBS.H", "a C array (XC8, sdcc, avr-gcc)", c_lines},
    {SymbolFormat::xc8_eeprom, "xc8-eeprom", "MSK144EEPROM.H", "XC8 __EEPROM_DATA lines",
     xc8_eeprom_lines},
    // The sound's file holds the samples (audio/); its lines, for the
    // console, are the include file's.
    {SymbolFormat::wav, "wav", "MSK144.WAV", "MSK144 sound, 12 kHz WAV", include_lines},
};

// The default format's file.
inline const std::string include_file_name = symbol_formats[0].file_name;

// The entry of a format named exactly so; null for any other name.
const FormatEntry* find_format(const std::string& name);
const FormatEntry& format_entry(SymbolFormat format);

// A format's lines (the writer of its entry).
std::vector<std::string> format_lines(SymbolFormat format, const std::string& message,
                                      const Msk144Symbols& symbols);

// The file's bytes: every line ended by CR LF. A CR or LF inside a line (the
// message's) becomes a blank, so that nothing of the message can end the
// header's comment and start an assembler line of its own.
std::string include_bytes(const std::vector<std::string>& lines);
