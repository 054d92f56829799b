#include "beacon_file.h"

#include "include_file.h"

namespace {

constexpr char ctrl_z = 0x1A;
constexpr int symbols_per_byte = 8;

struct Line {
    std::string text;
    // Counted from 1 with empty lines included, so that a fault names the line an editor shows.
    int number;
};

// Lines end at CR LF, CR or LF alone, whichever the editor wrote; a Ctrl-Z
// ends the text, as old editors left one at its end.
std::vector<Line> lines_of(const std::string& bytes)
{
    std::vector<Line> lines;
    std::string text;
    std::size_t i = 0;
    for (; i < bytes.size() && bytes[i] != ctrl_z; ++i) {
        char c = bytes[i];
        if (c == '\r' || c == '\n') {
            // The size before the push is the count of lines so far, so the first line gets 1.
            // Empty lines are stored too, which keeps the numbers in step with the file.
            lines.push_back({text, static_cast<int>(lines.size()) + 1});
            text.clear();
            // Steps over the LF of a CR LF pair; it would otherwise end a second, empty line and
            // double the numbering.
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            text.push_back(c);
        }
    }
    // The last line may lack a line end, or be cut off by Ctrl-Z; it still counts if it holds
    // text.
    if (!text.empty())
        lines.push_back({text, static_cast<int>(lines.size()) + 1});
    return lines;
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

std::string trimmed(const std::string& text)
{
    std::size_t first = 0;
    while (first < text.size() && is_blank(text[first]))
        ++first;
    std::size_t last = text.size();
    // The bound is first, not 0: in a text of blanks alone both indexes meet at its end and the
    // result is empty.
    while (last > first && is_blank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

std::string lower(std::string text)
{
    // Changes ASCII letters alone, whatever the locale; other bytes pass through as they are.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A piece of the file as a fault may quote it: printable ASCII only, cut short.
std::string quoted(const std::string& text)
{
    std::string shown;
    for (char c : text.substr(0, 24))
        shown.push_back(c >= 0x20 && c < 0x7F ? c : '?');
    return "\"" + shown + (text.size() > 24 ? "...\"" : "\"");
}

std::string at_line(int number)
{
    return "line " + std::to_string(number) + ": ";
}

// A letter counts on from 10, so 'f' is 15 and 'z' is 35. The 99 for other characters is above the
// radixes used here, so number_in needs just one comparison to refuse both a foreign character and
// a digit too large.
int digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = lower(std::string(1, c))[0];
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    return 99;
}

// Digits of one radix, up to 0xFFFF; false for anything else.
bool number_in(const std::string& digits, int radix, unsigned* value)
{
    if (digits.empty())
        return false;
    // The limit is tested after each digit, so a long run of digits is refused before the unsigned
    // result can wrap. On failure the caller's value stays as it was.
    unsigned result = 0;
    for (char c : digits) {
        int d = digit_value(c);
        if (d >= radix)
            return false;
        result = result * static_cast<unsigned>(radix) + static_cast<unsigned>(d);
        if (result > 0xFFFF)
            return false;
    }
    *value = result;
    return true;
}

// One operand of a data line, in the forms the assemblers take for a byte:
// b'10100101', h'A5', 0xA5, 0A5h, d'165', .165, and plain digits read as
// decimal (the example beacon's radix).
bool byte_value(const std::string& operand, unsigned* value)
{
    // Lower case first, so that B'...', 0X0B and 0BH are taken like their small-letter forms.
    std::string text = lower(operand);
    if (text.size() >= 3 && text[1] == '\'' && text.back() == '\'') {
        // Three characters go: the letter and two quotes. b'00001011' has 11 characters and leaves
        // 8 digits; b'' leaves none, which number_in refuses.
        std::string digits = text.substr(2, text.size() - 3);
        switch (text[0]) {
        // Nine binary digits are no byte value even with a leading 0. The other radixes may give
        // up to 0xFFFF here; read_operands refuses what is above 0xFF with a fault of its own.
        case 'b': return digits.size() <= 8 && number_in(digits, 2, value);
        case 'h': return number_in(digits, 16, value);
        case 'd': return number_in(digits, 10, value);
        case 'o': return number_in(digits, 8, value);
        default: return false;
        }
    }
    if (text.size() > 2 && text[0] == '0' && text[1] == 'x')
        return number_in(text.substr(2), 16, value);
    // The first character must be a decimal digit, as assemblers ask, to tell a number from a
    // name: 0c3h is 195, while c3h goes on to the decimal reading and fails there.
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
    // The tool's header must stand at the very start of the line. What follows it is kept
    // untrimmed, since blanks at a message's end belong to it.
    if (line.compare(0, include_header_text.size(), include_header_text) == 0) {
        *message = line.substr(include_header_text.size());
        return true;
    }
    std::size_t comment = line.find(';');
    // The search begins at the ';', so the word in code before a comment does not count. It is
    // case-sensitive.
    std::size_t word = comment == std::string::npos ? comment : line.find("Message", comment);
    if (word == std::string::npos)
        return false;
    // 7 is the length of "Message". For "; Message: TNX 73 GL " the rest is ": TNX 73 GL", and
    // after the colon is dropped and the blanks trimmed, "TNX 73 GL".
    std::string rest = trimmed(line.substr(word + 7));
    if (!rest.empty() && (rest[0] == ':' || rest[0] == '='))
        rest = trimmed(rest.substr(1));
    *message = rest;
    return true;
}

// The bytes of one data line's operands, or a fault.
std::string read_operands(const std::string& operands, int number, std::vector<unsigned>* bytes)
{
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = operands.find(',', start);
        // Without a further comma the count is npos less start, which substr cuts to the end of
        // the text.
        std::string operand = trimmed(operands.substr(start, comma - start));
        unsigned value = 0;
        // Also met by a directive with no operand and by a comma at the line's end, since the loop
        // looks at the piece after the last comma too.
        if (operand.empty())
            return at_line(number) + "a value is missing between commas";
        if (!byte_value(operand, &value))
            return at_line(number) + quoted(operand) + " is not a byte value";
        if (value > 0xFF)
            return at_line(number) + quoted(operand) + " does not fit in a byte";
        bytes->push_back(value);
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
    *rest = trimmed(code.substr(end));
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

// Goes through the lines twice: first to learn whether a retlw line occurs anywhere, then to
// collect the bytes. The label and jump of a table stand before its first retlw, so a single pass
// would take them for faults.
void read_include(const std::vector<Line>& lines, BeaconFile* file)
{
    std::vector<unsigned> bytes;
    bool table = false;
    for (const Line& line : lines) {
        std::string word, rest;
        split_code(trimmed(line.text.substr(0, line.text.find(';'))), &word, &rest);
        table = table || lower(word) == "retlw";
    }
    for (const Line& line : lines) {
        // Looks at the whole line, before the comment is cut off, because the message stands in a
        // comment. The first line that names one wins.
        if (!file->has_message)
            file->has_message = header_message(line.text, &file->message);
        std::string code = trimmed(line.text.substr(0, line.text.find(';')));
        if (code.empty())
            continue;
        std::string word, rest;
        split_code(code, &word, &rest);
        if (table && lower(word) == "retlw") {
            if (rest.find(',') != std::string::npos) {
                file->fault = at_line(line.number) + "a retlw line holds one byte";
                return;
            }
            // From here the line passes the directive test below and is read like a de line with
            // one operand.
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
                // For "symbols de 1, 2" the rest is "de 1, 2": word becomes "de" and then rest "1,
                // 2". The word has to be taken first, as the next line overwrites rest.
                word = rest.substr(0, next);
                rest = trimmed(rest.substr(next));
            }
        }
        if (!is_data_directive(word)) {
            file->fault = at_line(line.number) + quoted(code) + " is not a de or dw line";
            return;
        }
        std::size_t before = bytes.size();
        file->fault = read_operands(rest, line.number, &bytes);
        if (!file->fault.empty())
            return;
        file->byte_lines.insert(file->byte_lines.end(), bytes.size() - before, line.number);
        // Tested within the loop so that the fault can name the line on which the count passes 18.
        if (bytes.size() > static_cast<std::size_t>(frame_byte_count)) {
            file->fault = at_line(line.number) + "more than " + std::to_string(frame_byte_count) +
                          " bytes of data: more than one frame, or other data too";
            return;
        }
    }
    if (bytes.size() < static_cast<std::size_t>(frame_byte_count)) {
        file->fault = bytes.empty()
                          ? "no de or dw line holds any symbols"
                          : "only " + std::to_string(bytes.size()) + " bytes of data; a frame is " +
                                std::to_string(frame_byte_count);
        return;
    }
    for (unsigned byte : bytes)
        for (int bit = symbols_per_byte - 1; bit >= 0; --bit)
            file->symbols.push_back(byte >> bit & 1 ? '1' : '0');
}

// One record of a HEX line, checked: its type, address and data.
struct Record {
    unsigned type = 0;
    // The 16 bits the record itself carries; read_hex adds the base from an address record.
    uint32_t address = 0;
    std::vector<unsigned> data;
};

// Expects a trimmed text with ':' first, as read_hex has checked; the size less 1 is thus the
// number of hex digits and cannot wrap.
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
    // The 5 are the count, two address bytes, the type and the checksum. The size is tested first,
    // so that bytes[0] exists when it is read.
    if (bytes.size() < 5 || bytes.size() != 5 + bytes[0])
        return at_line(number) + "the record's length does not match its count";
    unsigned sum = 0;
    for (unsigned b : bytes)
        sum += b;
    // The checksum is part of the sum and brings it to a multiple of 256: in :00000001FF, 1 + 0xFF
    // is 256.
    if (sum % 256 != 0)
        return at_line(number) + "the record's checksum is wrong";
    record->address = bytes[1] << 8 | bytes[2];
    record->type = bytes[3];
    record->data.assign(bytes.begin() + 4, bytes.end() - 1);
    return {};
}

void read_hex(const std::vector<Line>& lines, BeaconFile* file)
{
    constexpr uint32_t eeprom_end = eeprom_hex_address + 2 * frame_byte_count;
    // A slot for each of the 36 HEX bytes from 0x4200 to 0x4223, two a word; -1 marks one that no
    // record has given, which 0 could not.
    std::vector<int> byte_at(2 * frame_byte_count, -1);
    // Sized beforehand, because records may come in any order and fill it by index.
    file->byte_lines.assign(frame_byte_count, 0);
    uint32_t base = 0;
    bool ended = false;
    for (const Line& line : lines) {
        std::string text = trimmed(line.text);
        if (text.empty())
            continue;
        if (text[0] != ':') {
            file->fault = at_line(line.number) + "not a HEX record (no ':' first)";
            return;
        }
        Record record;
        file->fault = read_record(text, line.number, &record);
        if (!file->fault.empty())
            return;
        // Lines after the end record are not looked at.
        if (record.type == 1) {
            ended = true;
            break;
        }
        if (record.type == 2 || record.type == 4) {
            if (record.data.size() != 2) {
                file->fault = at_line(line.number) + "an address record not of two bytes";
                return;
            }
            uint32_t value = record.data[0] << 8 | record.data[1];
            // A type 2 value counts in units of 16, a type 4 value is the upper half of the
            // address. Segment 0x0400 gives base 0x4000, and a record address of 0x0200 then lands
            // on 0x4200. The base holds until the next such record.
            base = record.type == 2 ? value << 4 : value << 16;
            continue;
        }
        if (record.type == 3 || record.type == 5)
            continue;  // a start address
        if (record.type != 0) {
            file->fault =
                at_line(line.number) + "a record of unknown type " + std::to_string(record.type);
            return;
        }
        for (std::size_t i = 0; i < record.data.size(); ++i) {
            uint32_t address = base + record.address + static_cast<uint32_t>(i);
            // Program code, configuration and EEPROM data past the frame are passed over without a
            // fault.
            if (address < eeprom_hex_address || address >= eeprom_end)
                continue;
            int& at = byte_at[address - eeprom_hex_address];
            // The same value twice is accepted; a different one leaves no way to tell which is
            // meant. High bytes are compared as well.
            if (at >= 0 && static_cast<unsigned>(at) != record.data[i]) {
                file->fault = at_line(line.number) + "a byte of the data EEPROM is given twice";
                return;
            }
            at = static_cast<int>(record.data[i]);
            // Even offsets are the low bytes, which hold the symbols: offset 6 is byte 3 of the
            // frame.
            if ((address - eeprom_hex_address) % 2 == 0)
                file->byte_lines[(address - eeprom_hex_address) / 2] = line.number;
        }
    }
    if (!ended) {
        file->fault = "no end record: the HEX file is cut short";
        return;
    }
    int present = 0;
    // Counts low bytes alone, so a missing high byte does not matter.
    for (int k = 0; k < frame_byte_count; ++k)
        present += byte_at[2 * k] >= 0;
    if (present < frame_byte_count) {
        file->fault = present == 0
                          ? "no data EEPROM at 0x2100 (HEX address 0x4200), where the symbols go"
                          : "only " + std::to_string(present) + " of the " +
                                std::to_string(frame_byte_count) +
                                " bytes at the data EEPROM's start (0x2100)";
        return;
    }
    for (int k = 0; k < frame_byte_count; ++k)
        for (int bit = symbols_per_byte - 1; bit >= 0; --bit)
            file->symbols.push_back(byte_at[2 * k] >> bit & 1 ? '1' : '0');
}

}  // namespace

BeaconFile read_beacon_file(const std::string& bytes)
{
    BeaconFile file;
    std::vector<Line> lines = lines_of(bytes);
    // Comes before the choice of kind, so a binary file gets this fault and not one about its
    // first odd line. Bytes after a Ctrl-Z are already gone.
    for (const Line& line : lines)
        if (line.text.find('\0') != std::string::npos) {
            file.fault = at_line(line.number) + "a NUL byte: not a text file";
            return file;
        }
    std::string first;
    // Each turn overwrites first, so it ends up empty when no line has text.
    for (const Line& line : lines)
        if (!(first = trimmed(line.text)).empty())
            break;
    if (first.empty()) {
        file.fault = "the file holds no text";
        return file;
    }
    file.kind = first[0] == ':' ? BeaconFileKind::intel_hex : BeaconFileKind::include_file;
    if (file.kind == BeaconFileKind::intel_hex)
        read_hex(lines, &file);
    else
        read_include(lines, &file);
    // A fault may come after some byte_lines are filled, and read_hex sizes them at its start;
    // clearing keeps a partial frame from the caller. The kind and a message already found stay.
    if (!file.fault.empty()) {
        file.symbols.clear();
        file.byte_lines.clear();
    }
    return file;
}
