#include "read_back.h"

#include <cstdio>

#include "platform/system.h"
#include "platform/textfile.h"
#include "beacon_file.h"
#include "encoder.h"
#include "include_file.h"
#include "msk144/msk144.h"

namespace {

// Text from the file or the command line as the console may show it: a
// control character (and what the code page leaves undefined, which would
// reach a terminal as a C1 control) shows as '?'.
std::string shown(const std::string& text)
{
    std::string safe;
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        bool control = byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D ||
                       byte == 0x8F || byte == 0x90 || byte == 0x9D;
        safe.push_back(control ? '?' : c);
    }
    return sys_argument_bytes(safe);
}

std::string hex_number(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

std::string count_of(int count, const char* one)
{
    return std::to_string(count) + " " + one + (count == 1 ? "" : "s");
}

std::string type_line(const Msk144Frame& frame)
{
    return "Type:  " + frame.type + " " +
           (frame.type_name.empty() ? "(a type msk144code does not send)" : frame.type_name) + "\n";
}

std::string sends_line(const Msk144Frame& frame, bool nearest)
{
    std::string text = frame.text;
    if (frame.symbols == msk144_empty_frame())
        text = "nothing (a payload of 0, which decodes to no message)";
    else if (text.empty())
        text = frame.type == "0.0" ? "(blanks only)" : "(nothing this tool can read)";
    std::string line = "Sends: " + shown(text) + (nearest ? "  (the nearest valid frame)" : "") + "\n";
    if (frame.text.find("<...>") != std::string::npos)
        line += "       <...> is a hashed call: the symbols hold its hash, not its name\n";
    return line;
}

// Where a symbol stands: its byte and bit (7 the most significant), the
// EEPROM address in a HEX file, and the line of the file.
std::string symbol_place(const BeaconFile& file, int symbol)
{
    int byte = symbol / 8;
    std::string place = "symbol " + std::to_string(symbol) + " = byte " + std::to_string(byte) +
                        ", bit " + std::to_string(7 - symbol % 8) + " (";
    if (file.kind == BeaconFileKind::intel_hex)
        place += "EEPROM " + hex_number(eeprom_word_address + static_cast<unsigned>(byte)) + ", ";
    return place + "line " + std::to_string(file.byte_lines[static_cast<std::size_t>(byte)]) + ")";
}

// Whether the header's message makes the frame's symbols, and if not what
// it would send.
std::string header_line(const BeaconFile& file, const std::string& argument,
                        const Msk144Frame& frame, bool nearest)
{
    BuiltinEncoding encoding = encode_builtin(argument);
    std::string line = "The header's message \"" + shown(file.message) + "\" ";
    if (frame.sends_known && encoding.listing.symbols == frame.symbols)
        return line + (nearest ? "agrees with the nearest valid frame.\n" : "agrees with the symbols.\n");
    if (!encoding.refusal.empty())
        return line + "does not agree: it cannot be sent (" + shown(encoding.refusal) + ").\n";
    if (check_listing(encoding.listing) != ListingFault::none)
        return line + "does not agree: it gives no frame of 144 symbols.\n";
    return line + "does not agree: it would send \"" + shown(encoding.sent.text) + "\" (" +
           encoding.sent.type + ").\n";
}

std::string kind_of(const BeaconFile& file)
{
    return file.kind == BeaconFileKind::intel_hex ? " (Intel HEX, data EEPROM at 0x2100)"
                                                  : " (include file)";
}

// argument: the header's message as the encoder would get it.
std::string frame_report(const std::string& name, const BeaconFile& file,
                         const std::string& argument, const Msk144Frame& frame)
{
    std::string report = shown(name) + kind_of(file);
    if (frame.distance == 0) {
        report += " holds a valid MSK144 frame.\n" + sends_line(frame, false) + type_line(frame);
    } else {
        report += " does not hold a valid MSK144 frame.\n";
        if (frame.distance <= msk144_named_distance) {
            report += count_of(frame.distance, "symbol") +
                      (frame.distance == 1 ? " differs" : " differ") +
                      " from the nearest valid frame:\n";
            for (int symbol : frame.differing)
                report += "  " + symbol_place(file, symbol) + ": " + file.symbols[symbol] +
                          " here, " + frame.symbols[symbol] + " in the valid frame\n";
            report += sends_line(frame, true) + type_line(frame);
        } else if (frame.distance <= msk144_searched_distance) {
            report += "It is " + count_of(frame.distance, "symbol") +
                      " from the nearest valid frame: too many to tell which are wrong.\n";
        } else {
            report += "It is more than " + count_of(msk144_searched_distance, "symbol") +
                      " from any valid frame.\n";
        }
    }
    if (file.has_message)
        report += header_line(file, argument, frame, frame.distance > 0);
    return report;
}

}  // namespace

ReadBack read_back(const std::string& file_name)
{
    ReadBack result;
    std::string bytes;
    std::string reason;
    switch (file_load(file_name, beacon_file_limit, bytes, reason)) {
    case LoadOutcome::loaded: break;
    case LoadOutcome::too_large:
        result.refusal = shown(file_name) + " is larger than " +
                         std::to_string(beacon_file_limit / 1024) +
                         " KiB: no beacon's include or HEX file\n";
        return result;
    case LoadOutcome::failure: result.refusal = reason + "\n"; return result;
    }
    BeaconFile file = read_beacon_file(bytes);
    if (!file.fault.empty()) {
        result.refusal = "No frame of 144 symbols in " + shown(file_name) + kind_of(file) + ": " +
                         file.fault + "\n";
        return result;
    }
    std::string argument = file.has_message ? encoder_argument(file.message) : std::string();
    Msk144Frame frame = msk144_read_frame(file.symbols, sys_argument_bytes(argument));
    result.report = frame_report(file_name, file, argument, frame);
    result.exit_code = frame.distance == 0 ? 0 : 1;
    return result;
}
