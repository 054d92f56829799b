#include "read_back.h"

#include <cmath>
#include <cstdio>

#include "audio/audio.h"
#include "platform/system.h"
#include "platform/textfile.h"
#include "formats/beacon_file.h"
#include "encoder.h"
#include "formats/formats.h"
#include "msk144/msk144.h"

namespace {

// Text from the file as the terminal may show it: a control character (and
// what the code page leaves undefined, which would reach a terminal as a C1
// control) shows as '?'.
std::string shown(RunServices& io, const std::string& text)
{
    return io.shown_text(io.argument_bytes(text));
}

// Gives "1 symbol" but "3 symbols"; only a plain "s" is added.
std::string count_of(int count, const char* one)
{
    return std::to_string(count) + " " + one + (count == 1 ? "" : "s");
}

std::string type_line(const Msk144Frame& frame)
{
    return "Type:  " + frame.type + " " +
           (frame.type_name.empty() ? "(a type msk144code does not send)" : frame.type_name) + "\n";
}

std::string sends_line(RunServices& io, const Msk144Frame& frame, bool nearest)
{
    std::string text = frame.text;
    if (frame.symbols == msk144_empty_frame())
        text = "nothing (a payload of 0, which decodes to no message)";
    else if (text.empty())
        text = frame.type == "0.0" ? "(blanks only)" : "(nothing this tool can read)";
    std::string line =
        "Sends: " + shown(io, text) + (nearest ? "  (the nearest valid frame)" : "") + "\n";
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
    if (file.in_program_memory)
        place += "retlw at " + address_text(file.table_address + 1 + static_cast<unsigned>(byte)) +
                 ", ";
    else if (file.target)
        place += "EEPROM " +
                 address_text(file.target->eeprom_address + static_cast<unsigned>(byte)) + ", ";
    return place + "line " + std::to_string(file.byte_lines[static_cast<std::size_t>(byte)]) + ")";
}

// Whether the header's message makes the frame's symbols, and if not what
// it would send.
std::string header_line(RunServices& io, const BeaconFile& file, const std::string& argument,
                        const Msk144Frame& frame, bool nearest)
{
    BuiltinEncoding encoding = encode_builtin(io, argument);
    std::string line = "The header's message \"" + shown(io, file.message) + "\" ";
    if (frame.sends_known && encoding.refusal.empty() && encoding.symbols == frame.symbols)
        return line +
               (nearest ? "agrees with the nearest valid frame.\n" : "agrees with the symbols.\n");
    if (!encoding.refusal.empty())
        return line + "does not agree: it cannot be sent (" + shown(io, encoding.refusal) + ").\n";
    return line + "does not agree: it would send \"" + shown(io, encoding.sent.text) + "\" (" +
           encoding.sent.type + ").\n";
}

std::string kind_of(const BeaconFile& file)
{
    if (file.kind == BeaconFileKind::c_source)
        return " (C source)";
    if (file.kind != BeaconFileKind::intel_hex)
        return " (include file)";
    // A HEX file that gave no frame names the places it looked in its fault.
    if (file.in_program_memory)
        return " (Intel HEX, a " + std::string(file.target->name) +
               " retlw table in program memory at " + address_text(file.table_address) + ")";
    return file.target
               ? " (Intel HEX, data EEPROM at " + address_text(file.target->eeprom_address) + ")"
               : " (Intel HEX)";
}

// argument: the header's message as the encoder would get it.
std::string frame_report(RunServices& io, const std::string& name, const BeaconFile& file,
                         const std::string& argument, const Msk144Frame& frame)
{
    std::string report = io.shown_text(name) + kind_of(file);
    if (frame.distance == 0) {
        report +=
            " holds a valid MSK144 frame.\n" + sends_line(io, frame, false) + type_line(frame);
    } else {
        report += " does not hold a valid MSK144 frame.\n";
        if (frame.distance <= msk144_named_distance) {
            report += count_of(frame.distance, "symbol") +
                      (frame.distance == 1 ? " differs" : " differ") +
                      " from the nearest valid frame:\n";
            for (int symbol : frame.differing)
                report += "  " + symbol_place(file, symbol) + ": " +
                          (file.symbols.symbol(symbol) ? "1" : "0") + " here, " +
                          (frame.symbols.symbol(symbol) ? "1" : "0") + " in the valid frame\n";
            report += sends_line(io, frame, true) + type_line(frame);
        } else if (frame.distance <= msk144_searched_distance) {
            report += "It is " + count_of(frame.distance, "symbol") +
                      " from the nearest valid frame: too many to tell which are wrong.\n";
        } else {
            report += "It is more than " + count_of(msk144_searched_distance, "symbol") +
                      " from any valid frame.\n";
        }
    }
    if (file.has_message)
        report += header_line(io, file, argument, frame, frame.distance > 0);
    return report;
}

// The largest recording file read: two minutes of 48 kHz stereo in 32-bit
// float (46 MB) fit, and the load takes no more memory than a run may.
constexpr std::size_t recording_limit = 48 * 1024 * 1024;

std::string fixed(double value, int decimals)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// With its sign, "+0" for what rounds to 0 from either side.
std::string signed_fixed(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    double shown_value = std::round(value * scale) / scale;
    if (shown_value == 0)
        shown_value = 0;  // not -0
    std::string text = fixed(shown_value, decimals);
    if (shown_value >= 0)
        text.insert(0, 1, '+');
    return text;
}

// What a recording held, for standard output.
std::string recording_report(RunServices& io, const std::string& file_name,
                             const AudioReport& report)
{
    std::string text = io.shown_text(file_name) + ": a recording of " +
                       fixed(report.duration_s, 1) + " s at " +
                       std::to_string(report.source_sample_rate) + " samples a second.\n";
    text += "Frames found: " + std::to_string(report.frames_found) +
            "; decoded: " + std::to_string(report.frames_decoded) + ".\n";
    if (report.messages.empty())
        return text + "No MSK144 frame decoded.\n";
    for (const AudioFrameReport& m : report.messages) {
        text += "Sends \"" + shown(io, m.text) + "\" (type " + m.type +
                (m.type_name.empty() ? "" : ", " + m.type_name) + ")\n";
        text +=
            "  SNR " + signed_fixed(m.snr_db, 1) + " dB in 2500 Hz, centre " +
            fixed(m.centre_hz, 1) + " Hz; best frame at " + fixed(m.start_s, 3) + " s" +
            (m.frames_averaged > 1 ? ", " + std::to_string(m.frames_averaged) + " frames averaged"
                                   : "") +
            "\n";
        text += "  Wrong symbols in the best frame: ";
        if (m.wrong_symbols.empty()) {
            text += "none\n";
        } else {
            text += std::to_string(m.wrong_symbols.size()) + " (";
            for (std::size_t i = 0; i < m.wrong_symbols.size(); ++i) {
                if (i > 0)
                    text += ' ';
                text += std::to_string(m.wrong_symbols[i]);
            }
            text += ")\n";
        }
    }
    text += "Symbol rate: " + fixed(report.symbol_rate, 3) + " a second (" +
            signed_fixed(report.rate_error_ppm, 0) + " ppm)\n";
    return text;
}

}  // namespace

ReadBack read_back(RunServices& io, const std::string& file_name)
{
    ReadBack result;
    std::string bytes;
    std::string reason;
    // A recording is known by its content, whatever its name.
    const std::string too_large = io.shown_text(file_name) + " is larger than " +
                                  std::to_string(beacon_file_limit / 1024) +
                                  " KiB: no beacon's include or HEX file\n";
    switch (io.load(file_name, recording_limit, bytes, reason)) {
    case LoadOutcome::loaded: break;
    case LoadOutcome::too_large:
        result.reason = too_large.substr(0, too_large.size() - 1) + ", and larger than " +
                         std::to_string(recording_limit / (1024 * 1024)) +
                         " MiB: too long a recording\n";
        return result;
    case LoadOutcome::failure: result.reason = reason + "\n"; return result;
    }
    if (audio_looks_like_wav(bytes)) {
        AudioReport report;
        std::string why;
        if (!audio_read_recording(bytes, &report, &why)) {
            result.reason =
                io.shown_text(file_name) + " cannot be read as a recording: " + why + "\n";
            return result;
        }
        result.report = recording_report(io, file_name, report);
        result.exit_code = report.messages.empty() ? 1 : 0;
        return result;
    }
    if (bytes.size() > beacon_file_limit) {
        result.reason = too_large;
        return result;
    }
    BeaconFile file = read_beacon_file(bytes);
    if (!file.reason.empty()) {
        result.reason = "No frame of 144 symbols in " + io.shown_text(file_name) + kind_of(file) +
                         ": " + file.reason + "\n";
        return result;
    }
    std::string argument = file.has_message ? encoder_argument(file.message) : std::string();
    Msk144Frame frame = msk144_read_frame(file.symbols, io.argument_bytes(argument));
    result.report = frame_report(io, file_name, file, argument, frame);
    result.exit_code = frame.distance == 0 ? 0 : 1;
    return result;
}
