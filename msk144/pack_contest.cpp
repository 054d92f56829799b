#include "pack_words.h"

#include "payload.h"

namespace {

std::optional<uint32_t> section_number(const std::string& word)
{
    for (int i = 0; i < section_count; ++i)
        if (word == sections[i].name)
            return sections[i].number;
    return std::nullopt;
}

}  // namespace

// Contest exchanges after two standard calls, four words in all: the ARRL
// field day (0.3 and 0.4: transmitter count 1 to 32 and class, section) and
// the RTTY roundup (type 3: report 529 .. 599 and serial number 1 to 7999).
// Any other four words after two standard calls msk144code takes for a
// roundup exchange that it cannot fill.
std::optional<Packed> pack_contest(const std::vector<std::string>& words)
{
    if (words.size() != 4)
        return std::nullopt;
    KnownCalls scratch;
    std::optional<CallField> first = standard_call_field(words[0], false, scratch);
    std::optional<CallField> second = standard_call_field(words[1], false, scratch);
    if (!first || !second || first->suffix || second->suffix || is_bracketed(words[0]) ||
        is_bracketed(words[1]))
        return std::nullopt;
    Packed packed;
    const std::string& exchange = words[2];
    std::optional<uint32_t> section = section_number(words[3]);
    std::size_t digits = 0;
    while (digits < exchange.size() && is_digit(exchange[digits]))
        ++digits;
    if (section && digits >= 1 && digits <= 2 && exchange.size() == digits + 1 &&
        is_letter(exchange.back())) {
        int count = exchange[0] - '0';
        if (digits == 2)
            count = count * 10 + (exchange[1] - '0');
        if (count >= 1 && count <= 32) {
            if (exchange.back() > 'H') {
                packed.outcome = PackOutcome::stopped;  // a class it cannot read
                return packed;
            }
            put_field(packed.bits, 0, 28, first->c28);
            put_field(packed.bits, 28, 28, second->c28);
            put_field(packed.bits, 57, 4, static_cast<uint64_t>((count - 1) % 16));
            put_field(packed.bits, 61, 3, static_cast<uint64_t>(exchange.back() - 'A'));
            put_field(packed.bits, 64, 7, *section);
            put_field(packed.bits, n3_first, 3, count <= 16 ? 3 : 4);
            return packed;
        }
    }
    const std::string& report = words[2];
    const std::string& serial = words[3];
    bool report_ok = report.size() == 3 && report[0] == '5' && report[1] >= '2' &&
                     report[1] <= '9' && report[2] == '9';
    int number = 0;
    bool serial_ok = !serial.empty() && serial.size() <= 4;
    for (char c : serial) {
        serial_ok = serial_ok && is_digit(c);
        number = number * 10 + (c - '0');
    }
    if (report_ok && serial_ok && number >= 1 && number <= 7999) {
        put_field(packed.bits, 1, 28, first->c28);
        put_field(packed.bits, 29, 28, second->c28);
        put_field(packed.bits, 58, 3, static_cast<uint64_t>(report[1] - '2'));
        put_field(packed.bits, 61, 13, static_cast<uint64_t>(number));
        put_field(packed.bits, i3_first, 3, 3);
        return packed;
    }
    // A number, then a single letter, or R or a number and a number:
    // msk144code stops on reading them (on the last two in most runs only).
    auto is_number = [](const std::string& word) {
        return !word.empty() && word.size() <= 2 && is_digit(word[0]) && is_digit(word.back());
    };
    if ((is_number(report) && serial.size() == 1 && is_letter(serial[0])) ||
        ((report == "R" || is_number(report)) && is_number(serial))) {
        packed.outcome = PackOutcome::stopped;
        return packed;
    }
    packed.outcome = PackOutcome::fields_unset;
    return packed;
}
