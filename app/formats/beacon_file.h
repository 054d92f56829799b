// A beacon's symbols read back from the file its keeper has: an include file
// of `de` or `dw` lines (this tool's, or one edited by hand) or its retlw
// table, or an Intel HEX file as gpasm writes it, whose data EEPROM holds the
// 18 bytes (targets.h: where each PIC family keeps it). Plain parsing of
// bytes; reading the file and judging the frame are the caller's. Each
// reader lives with its format's writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "msk144/msk144.h"
#include "targets.h"

// No beacon's include or HEX file comes near this; a larger file is refused
// before it is read further.
inline constexpr std::size_t beacon_file_limit = 1024 * 1024;

inline constexpr int frame_byte_count = msk144_frame_byte_count;

enum class BeaconFileKind { include_file, intel_hex, c_source };

struct BeaconFile {
    BeaconFileKind kind = BeaconFileKind::include_file;
    std::string reason;  // why no frame can be taken from the file; empty when one can
    Msk144Symbols symbols;  // the frame, when there is no fault
    std::vector<int> byte_lines;  // the line (from 1) that each byte stands on
    bool has_message = false;  // an include file's header names its message
    std::string message;  // that message, as the header has it
    // A HEX file: the family whose data EEPROM held the bytes; else null.
    const Target* target = nullptr;
    // A HEX file without data EEPROM bytes whose program memory holds one
    // retlw table (a computed jump, then 18 retlw words): the family of its
    // words, and the word address of its computed jump.
    bool in_program_memory = false;
    uint32_t table_address = 0;
};

// The kind is the file's own: a first character ':' makes a HEX file, and
// a first comment "/*" or a '#' a C source (the c and xc8-eeprom formats).
BeaconFile read_beacon_file(const std::string& bytes);
