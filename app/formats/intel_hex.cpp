#include "parts.h"

using namespace format_parts;

#include <cstdio>
#include <map>

namespace {

// One record of a HEX line, checked: its type, address and data.
struct Record {
    unsigned type = 0;
    uint32_t address = 0;
    std::vector<unsigned> data;
};

std::string read_record(const std::string& text, int number, Record* record)
{
    std::vector<unsigned> bytes;
    if ((text.size() - 1) % 2 != 0)
        return at_line(number) + "not a whole number of hex digit pairs";
    for (std::size_t i = 1; i + 1 < text.size(); i += 2) {
        unsigned value = 0;
        if (!number_in(text.substr(i, 2), 16, &value))
            return at_line(number) + "not hex digits after the ':'";
        bytes.push_back(value);
    }
    if (bytes.size() < 5 || bytes.size() != 5 + bytes[0])
        return at_line(number) + "the record's length does not match its count";
    unsigned sum = 0;
    for (unsigned b : bytes)
        sum += b;
    if (sum % 256 != 0)
        return at_line(number) + "the record's checksum is wrong";
    record->address = bytes[1] << 8 | bytes[2];
    record->type = bytes[3];
    record->data.assign(bytes.begin() + 4, bytes.end() - 1);
    return {};
}

// Where a target's data EEPROM bytes stand in the HEX file's byte
// addresses; what the records gave there, and the line of each byte.
struct EepromBytes {
    const Target& target;
    std::vector<int> value = std::vector<int>(frame_byte_count, -1);
    std::vector<int> line = std::vector<int>(frame_byte_count, 0);
    int present = 0;
};

// The EEPROM byte at a HEX address of the target, or -1. A mid-range PIC's
// HEX word holds the byte in its low byte, the high one standing apart.
int eeprom_index(const Target& target, uint32_t address, bool* other_half)
{
    uint32_t start = target.eeprom_hex_address;
    uint32_t stride = target.eeprom_hex_stride;
    if (address < start || address >= start + stride * frame_byte_count)
        return -1;
    *other_half = (address - start) % stride != 0;
    return static_cast<int>((address - start) / stride);
}

// Where the symbols go, for a fault that found none.
std::string eeprom_places()
{
    std::string places;
    for (const Target& target : targets) {
        if (!target.has_eeprom)
            continue;
        places += places.empty() ? "" : " or ";
        places += address_text(target.eeprom_address) + " (";
        places += target.eeprom_hex_address != target.eeprom_address
                      ? "HEX address " + address_text(target.eeprom_hex_address)
                      : std::string(target.name);
        places += ")";
    }
    return places;
}

}  // namespace

namespace {

// The words of a retlw table in each family's program memory, as gpasm
// assembles them: addwf PCL, f, then retlw k with k in the low byte.
struct TableWords {
    const Target& target;
    unsigned computed_jump;
    unsigned retlw;  // retlw 0
    unsigned retlw_mask;  // the bits that make a word a retlw
};
const TableWords table_words[] = {
    {baseline_target, 0x1E2, 0x800, 0xF00},
    {mid_range_target, 0x782, 0x3400, 0x3C00},
};
// Program memory in a HEX file of these families: byte addresses below this.
constexpr uint32_t program_memory_end = 0x4000;

struct ProgramByte {
    unsigned value;
    int line;
};

// The one retlw table in program memory, put into file; a fault where
// there are none or several.
void read_program_table(const std::map<uint32_t, ProgramByte>& memory, BeaconFile* file)
{
    // The word at a word address, and the line of its low byte.
    auto word = [&](uint32_t address, unsigned* value, int* line) {
        auto low = memory.find(2 * address), high = memory.find(2 * address + 1);
        if (low == memory.end() || high == memory.end())
            return false;
        *value = low->second.value | high->second.value << 8;
        *line = low->second.line;
        return true;
    };
    int found = 0;
    for (const auto& [byte_address, _] : memory) {
        uint32_t start = byte_address / 2;
        unsigned value = 0;
        int line = 0;
        if (byte_address % 2 != 0 || !word(start, &value, &line))
            continue;
        const TableWords* kind = nullptr;
        for (const TableWords& words : table_words)
            if (value == words.computed_jump)
                kind = &words;
        if (!kind)
            continue;
        Msk144Symbols symbols;
        std::vector<int> lines;
        for (uint32_t k = 1; k <= frame_byte_count; ++k) {
            if (!word(start + k, &value, &line) || (value & kind->retlw_mask) != kind->retlw)
                break;
            // A retlw's literal is its word's low byte.
            symbols.bytes[lines.size()] = static_cast<uint8_t>(value & 0xFF);
            lines.push_back(line);
        }
        if (lines.size() != static_cast<std::size_t>(frame_byte_count))
            continue;
        if (++found > 1) {
            file->reason = "more than one retlw table in program memory";
            file->symbols = Msk144Symbols{};
            return;
        }
        file->symbols = symbols;
        file->byte_lines = lines;
        file->target = &kind->target;
        file->in_program_memory = true;
        file->table_address = start;
    }
    if (found == 0)
        file->reason = "no data EEPROM at " + eeprom_places() +
                      ", where the symbols go, and no retlw table in program memory";
}

}  // namespace

void format_parts::read_hex(const std::vector<Line>& lines, BeaconFile* file)
{
    std::map<uint32_t, ProgramByte> program;
    std::vector<EepromBytes> eeproms;
    for (const Target& target : targets)
        if (target.has_eeprom)
            eeproms.push_back({target});
    // The other half of a HEX word that holds an EEPROM byte: given twice
    // the same way, or not at all.
    std::vector<std::vector<int>> other_half(eeproms.size(),
                                             std::vector<int>(frame_byte_count, -1));
    uint32_t base = 0;
    bool ended = false;
    for (const Line& line : lines) {
        std::string text = without_blanks_tabs_returns(line.text);
        if (text.empty())
            continue;
        if (text[0] != ':') {
            file->reason = at_line(line.number) + "not a HEX record (no ':' first)";
            return;
        }
        Record record;
        file->reason = read_record(text, line.number, &record);
        if (!file->reason.empty())
            return;
        if (record.type == 1) {
            ended = true;
            break;
        }
        if (record.type == 2 || record.type == 4) {
            if (record.data.size() != 2) {
                file->reason = at_line(line.number) + "an address record not of two bytes";
                return;
            }
            uint32_t value = record.data[0] << 8 | record.data[1];
            base = record.type == 2 ? value << 4 : value << 16;
            continue;
        }
        if (record.type == 3 || record.type == 5)
            continue;  // a start address
        if (record.type != 0) {
            file->reason =
                at_line(line.number) + "a record of unknown type " + std::to_string(record.type);
            return;
        }
        for (std::size_t i = 0; i < record.data.size(); ++i) {
            uint32_t address = base + record.address + static_cast<uint32_t>(i);
            int value = static_cast<int>(record.data[i]);
            if (address < program_memory_end)
                program[address] = {record.data[i], line.number};
            for (std::size_t e = 0; e < eeproms.size(); ++e) {
                bool other = false;
                int k = eeprom_index(eeproms[e].target, address, &other);
                if (k < 0)
                    continue;
                int& at = other ? other_half[e][k] : eeproms[e].value[k];
                if (at >= 0 && at != value) {
                    file->reason = at_line(line.number) + "a byte of the data EEPROM is given twice";
                    return;
                }
                if (!other && at < 0)
                    ++eeproms[e].present;
                at = value;
                if (!other)
                    eeproms[e].line[k] = line.number;
            }
        }
    }
    if (!ended) {
        file->reason = "no end record: the HEX file is cut short";
        return;
    }
    // The family whose EEPROM holds the most of the frame.
    const EepromBytes* found = &eeproms[0];
    for (const EepromBytes& eeprom : eeproms)
        if (eeprom.present > found->present)
            found = &eeprom;
    if (found->present == 0) {
        read_program_table(program, file);
        return;
    }
    if (found->present < frame_byte_count) {
        file->reason = "only " + std::to_string(found->present) + " of the " +
                                std::to_string(frame_byte_count) +
                                " bytes at the data EEPROM's start (" +
                                address_text(found->target.eeprom_address) + ")";
        return;
    }
    file->target = &found->target;
    file->byte_lines = found->line;
    for (int k = 0; k < frame_byte_count; ++k)
        file->symbols.bytes[k] = static_cast<uint8_t>(found->value[k]);
}
