#include "formats.h"

#include <cstdio>

#include "parts.h"

using namespace format_parts;
#include "targets.h"

namespace {

constexpr int bytes_per_line = 4;

}  // namespace

// The de format: the include file.

std::vector<std::string> include_lines(const std::string& message, const Msk144Symbols& symbols)
{
    std::vector<std::string> lines = {include_header_text + message, ""};
    for (int first = 0; first < frame_byte_count; first += bytes_per_line) {
        std::string line = "    de  ";
        for (int b = first; b < first + bytes_per_line && b < frame_byte_count; ++b)
            line += (b > first ? ", b'" : "b'") + binary_digits(symbols.bytes[b]) + "'";
        lines.push_back(line);
    }
    lines.push_back("");
    return lines;
}

// The retlw format: a program-memory table.

std::vector<std::string> retlw_lines(const std::string& message, const Msk144Symbols& symbols)
{
    // The page that the computed jump reaches (high() gives the address
    // above it), and the part of a page that a baseline PIC's call reaches.
    const std::string page = std::to_string(mid_range_target.table_page_words);
    const std::string reach = std::to_string(baseline_target.call_reach_words);
    char reach_bit[16];
    std::snprintf(reach_bit, sizeof reach_bit, "0x%X", baseline_target.call_reach_words);
    std::vector<std::string> lines = {
        include_header_text + message,
        " ;A program-memory table for a PIC without data EEPROM: with a byte number",
        " ;0 to " + std::to_string(frame_byte_count - 1) + " in W, \"call " + symbols_label +
            "\" returns that byte in W. The table",
        " ;must not cross a " + page + "-word page: set PCLATH to high " + symbols_label,
        " ;first on a mid-range PIC; on a baseline PIC (PIC10F, PIC12F5xx) it must",
        " ;lie in the first " + reach + " words of a page, as a call's target must.",
        "",
        symbols_label,
        "        addwf   PCL, f",
    };
    for (uint8_t byte : symbols.bytes)
        lines.push_back("        retlw   b'" + binary_digits(byte) + "'");
    lines.push_back("        if high(" + symbols_label + ") != high($ - 1)");
    lines.push_back("          error \"" + symbols_label + " crosses a " + page + "-word page\"");
    lines.push_back("        endif");
    // A baseline PIC is the one whose include file has no PCLATH: its call
    // and its computed jump clear bit 8 of the address.
    lines.push_back("        ifndef PCLATH");
    lines.push_back("          if " + symbols_label + " & " + reach_bit);
    lines.push_back("            error \"" + symbols_label + " is past the first " + reach +
                    " words a call reaches\"");
    lines.push_back("          endif");
    lines.push_back("        endif");
    lines.push_back("");
    return lines;
}

// Reading them back.

namespace {

// One operand of a data line, in the forms the assemblers take for a byte:
// b'10100101', h'A5', 0xA5, 0A5h, d'165', .165, and plain digits read as
// decimal (the example beacon's radix).
bool byte_value(const std::string& operand, unsigned* value)
{
    std::string text = lower(operand);
    if (text.size() >= 3 && text[1] == '\'' && text.back() == '\'') {
        std::string digits = text.substr(2, text.size() - 3);
        switch (text[0]) {
        case 'b': return digits.size() <= 8 && number_in(digits, 2, value);
        case 'h': return number_in(digits, 16, value);
        case 'd': return number_in(digits, 10, value);
        case 'o': return number_in(digits, 8, value);
        default: return false;
        }
    }
    if (text.size() > 2 && text[0] == '0' && text[1] == 'x')
        return number_in(text.substr(2), 16, value);
    if (text.size() > 1 && text.back() == 'h' && digit_value(text[0]) < 10)
        return number_in(text.substr(0, text.size() - 1), 16, value);
    if (text.size() > 1 && text[0] == '.')
        return number_in(text.substr(1), 10, value);
    return number_in(text, 10, value);
}

bool is_data_directive(const std::string& word)
{
    std::string w = lower(word);
    return w == "de" || w == "dw" || w == "data";
}

// The header's message: after the tool's own header text as it stands, or
// else after the word "Message" (and a ':' or '=') in a comment, without the
// blanks around it.
bool header_message(const std::string& line, std::string* message)
{
    if (line.compare(0, include_header_text.size(), include_header_text) == 0) {
        *message = line.substr(include_header_text.size());
        return true;
    }
    std::size_t comment = line.find(';');
    std::size_t word = comment == std::string::npos ? comment : line.find("Message", comment);
    if (word == std::string::npos)
        return false;
    std::string rest = without_blanks_tabs_returns(line.substr(word + 7));
    if (!rest.empty() && (rest[0] == ':' || rest[0] == '='))
        rest = without_blanks_tabs_returns(rest.substr(1));
    *message = rest;
    return true;
}

// The bytes of one data line's operands, or a fault.
std::string read_operands(const std::string& operands, int number, std::vector<uint8_t>* bytes)
{
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = operands.find(',', start);
        std::string operand = without_blanks_tabs_returns(operands.substr(start, comma - start));
        unsigned value = 0;
        if (operand.empty())
            return at_line(number) + "a value is missing between commas";
        if (!byte_value(operand, &value))
            return at_line(number) + quoted(operand) + " is not a byte value";
        if (value > 0xFF)
            return at_line(number) + quoted(operand) + " does not fit in a byte";
        bytes->push_back(static_cast<uint8_t>(value));
        if (comma == std::string::npos)
            return {};
        start = comma + 1;
    }
}

// The first word of a line's code, and the rest.
void split_code(const std::string& code, std::string* word, std::string* rest)
{
    std::size_t end = 0;
    while (end < code.size() && !is_blank(code[end]))
        ++end;
    *word = code.substr(0, end);
    *rest = without_blanks_tabs_returns(code.substr(end));
}

// A program-memory table of retlw lines (the retlw format): a line of it
// that holds no byte, the table's label, its computed jump, or the checks of
// its place.
bool is_table_frame(const std::string& word, const std::string& rest)
{
    std::string w = lower(word);
    return w == "addwf" || w == "if" || w == "ifndef" || w == "error" || w == "endif" ||
           rest.empty();
}

}  // namespace

void format_parts::read_include(const std::vector<Line>& lines, BeaconFile* file)
{
    std::vector<uint8_t> bytes;
    bool table = false;
    for (const Line& line : lines) {
        std::string word, rest;
        split_code(without_blanks_tabs_returns(line.text.substr(0, line.text.find(';'))), &word,
                   &rest);
        table = table || lower(word) == "retlw";
    }
    for (const Line& line : lines) {
        // The header as an editor shows it: up to a CR that gpasm passes by.
        if (!file->has_message)
            file->has_message =
                header_message(line.text.substr(0, line.text.find('\r')), &file->message);
        std::string code = without_blanks_tabs_returns(line.text.substr(0, line.text.find(';')));
        if (code.empty())
            continue;
        if (code.find(ctrl_z) != std::string::npos) {
            file->reason = at_line(line.number) + "a Ctrl-Z, which gpasm does not take";
            return;
        }
        std::string word, rest;
        split_code(code, &word, &rest);
        if (table && lower(word) == "retlw") {
            if (rest.find(',') != std::string::npos) {
                file->reason = at_line(line.number) + "a retlw line holds one byte";
                return;
            }
            word = "de";  // one byte, as a data line's
        } else if (table && is_table_frame(word, rest)) {
            continue;
        }
        // A label may stand before the directive.
        if (!is_data_directive(word) && !rest.empty()) {
            std::size_t next = 0;
            while (next < rest.size() && !is_blank(rest[next]))
                ++next;
            if (is_data_directive(rest.substr(0, next))) {
                word = rest.substr(0, next);
                rest = without_blanks_tabs_returns(rest.substr(next));
            }
        }
        if (!is_data_directive(word)) {
            file->reason = at_line(line.number) + quoted(code) + " is not a de or dw line";
            return;
        }
        std::size_t before = bytes.size();
        file->reason = read_operands(rest, line.number, &bytes);
        if (!file->reason.empty())
            return;
        file->byte_lines.insert(file->byte_lines.end(), bytes.size() - before, line.number);
        if (bytes.size() > static_cast<std::size_t>(frame_byte_count)) {
            file->reason = at_line(line.number) + "more than " + std::to_string(frame_byte_count) +
                          " bytes of data: more than one frame, or other data too";
            return;
        }
    }
    if (bytes.size() < static_cast<std::size_t>(frame_byte_count)) {
        file->reason = bytes.empty()
                          ? "no de or dw line holds any symbols"
                          : "only " + std::to_string(bytes.size()) + " bytes of data; a frame is " +
                                std::to_string(frame_byte_count);
        return;
    }
    take_frame(bytes, file);
}
