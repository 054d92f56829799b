// The PIC families that a beacon's files are for: where each keeps its data
// EEPROM, as the assembler's org places it and as an Intel HEX file holds
// it, and where a program-memory table of retlw lines may stand. The
// writers, the readers, the help and the README take their numbers from
// here; a new family is a new row.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct Target {
    const char* name;  // as a fault or a report names it
    const char* parts;  // the parts it stands for, in the user's words
    bool has_eeprom;
    uint32_t eeprom_address;  // the data EEPROM's first byte, as org places it
    uint32_t eeprom_hex_address;  // that byte's address in an Intel HEX file
    // HEX bytes from one EEPROM byte to the next: a mid-range PIC's EEPROM
    // byte is the low byte of a program word.
    uint32_t eeprom_hex_stride;
    // A retlw table's computed jump (addwf PCL, f) reaches within a page of
    // this many words; 0: the family takes no such table.
    uint32_t table_page_words;
    // A call reaches only the first this many words of a page, and the
    // table is called; 0: a call reaches the whole page.
    uint32_t call_reach_words;
};

inline constexpr Target mid_range_target = {
    "mid-range", "mid-range PIC16 and PIC12F6xx", true, 0x2100, 0x4200, 2, 256, 0};
inline constexpr Target pic18_target = {"PIC18", "PIC18", true, 0xF00000, 0xF00000, 1, 0, 0};
inline constexpr Target baseline_target = {
    "baseline", "baseline PIC10F and PIC12F5xx", false, 0, 0, 0, 256, 256};

inline constexpr Target targets[] = {mid_range_target, pic18_target, baseline_target};

// An address as the readers and the help show it: 0x and at least four
// hex digits (0x2100, 0xF00000).
inline std::string address_text(uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(address));
    return text;
}
