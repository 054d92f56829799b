// A beacon's symbols read back from the file its keeper has: an include file
// of `de` or `dw` lines (this tool's, or one edited by hand), or an Intel HEX
// file as gpasm writes it, whose data EEPROM holds the 18 bytes. Plain
// parsing of bytes; reading the file and judging the frame are the caller's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// No beacon's include or HEX file comes near this; a larger file is refused
// before it is read further.
inline constexpr std::size_t beacon_file_limit = 1024 * 1024;

inline constexpr int frame_byte_count = 18;
// The data EEPROM of a mid-range PIC starts at word 0x2100; a HEX file
// addresses bytes, two a word, the EEPROM byte in the word's low byte.
inline constexpr uint32_t eeprom_word_address = 0x2100;
inline constexpr uint32_t eeprom_hex_address = 2 * eeprom_word_address;

enum class BeaconFileKind { include_file, intel_hex };

struct BeaconFile {
    BeaconFileKind kind = BeaconFileKind::include_file;
    std::string fault;  // why no frame can be taken from the file; empty when one can
    std::string symbols;  // 144 '0' and '1', 8 a byte, the first in bit 7
    std::vector<int> byte_lines;  // the line (from 1) that each byte stands on
    bool has_message = false;  // an include file's header names its message
    std::string message;  // that message, as the header has it
};

// The kind is the file's own: a first character ':' makes a HEX file.
BeaconFile read_beacon_file(const std::string& bytes);
