// 0.3 and 0.4, the ARRL field day: two calls, R, the transmitter count (1 to
// 16 for 0.3, 17 to 32 for 0.4), the class, the section.
#include "call_field.h"
#include "message_types.h"
#include "payload.h"

std::optional<uint32_t> section_number(const std::string& word)
{
    for (int i = 0; i < section_count; ++i)
        if (word == sections[i].name)
            return sections[i].number;
    return std::nullopt;
}

namespace {

// The ARRL field day (0.3 and 0.4): a transmitter count of 1 to 32 and a
// class letter, then a section.
std::optional<Packed> field_day_exchange(const ContestCalls& calls, bool r,
                                         const std::string& exchange, const std::string& word)
{
    std::optional<uint32_t> section = section_number(word);
    std::size_t digits = 0;
    while (digits < exchange.size() && is_digit(exchange[digits]))
        ++digits;
    // A number whose digits but the last make a count of 1 to 32 (10 to
    // 329, leading zeros aside) msk144code reads as a count and a class of
    // that last digit, and stops (rule C7: "K1A W9X 329 AK", "<K1A/7> <K1A/7>
    // 28 AK"); 330 on, or a count of 0 ("09"), is no field day.
    if (section && digits == exchange.size() && digits >= 2) {
        int count = 0;
        for (std::size_t i = 0; i + 1 < digits && count <= 32; ++i)
            count = count * 10 + (exchange[i] - '0');
        if (count >= 1 && count <= 32)
            return packing_outcome(PackOutcome::stopped, rule_section_after_two_digits);
    }
    if (!section || digits < 1 || exchange.size() != digits + 1 || !is_letter(exchange.back()))
        return std::nullopt;
    // The count as a number: leading zeros do not count (rule C63: "032H"
    // is 32H).
    int count = 0;
    for (std::size_t i = 0; i < digits && count <= 32; ++i)
        count = count * 10 + (exchange[i] - '0');
    const char* rule = exchange[0] == '0' ? rule_field_day_count_zeros : nullptr;
    if (count < 1 || count > 32)
        return std::nullopt;
    if (exchange.back() > 'H')
        return packing_outcome(PackOutcome::stopped, rule_field_day_class);
    Packed packed;
    packed.known = calls.known;
    packed.rule = rule ? rule : calls.first.rule ? calls.first.rule : calls.second.rule;
    put_field(packed.bits, field_day::first_call, calls.first.c28);
    put_field(packed.bits, field_day::second_call, calls.second.c28);
    put_field(packed.bits, field_day::r, r ? 1 : 0);
    put_field(packed.bits, field_day::count, static_cast<uint64_t>((count - 1) % 16));
    put_field(packed.bits, field_day::category, static_cast<uint64_t>(exchange.back() - 'A'));
    put_field(packed.bits, field_day::section, *section);
    put_field(packed.bits, field_n3, count <= 16 ? 3 : 4);
    return packed;
}

}  // namespace

// Two calls, an R or not, the count and class, the section.
std::optional<Packed> pack_field_day(const std::string&, const std::vector<std::string>& words)
{
    bool r = words.size() == 5 && words[2] == "R";
    if (words.size() != 4 && !r)
        return std::nullopt;
    std::optional<ContestCalls> calls = contest_calls(words[0], words[1]);
    if (!calls || calls->unmeasured)
        return std::nullopt;
    return field_day_exchange(*calls, r, words[words.size() - 2], words.back());
}

std::string unpack_field_day(const PayloadBits& bits, const KnownCalls& known)
{
    uint32_t n3 = static_cast<uint32_t>(get_field(bits, field_n3));
    std::string first =
        call28_text(static_cast<uint32_t>(get_field(bits, field_day::first_call)), known);
    std::string second =
        call28_text(static_cast<uint32_t>(get_field(bits, field_day::second_call)), known);
    uint32_t count = static_cast<uint32_t>(get_field(bits, field_day::count)) + (n3 == 4 ? 17 : 1);
    char category = static_cast<char>('A' + get_field(bits, field_day::category));
    uint32_t number = static_cast<uint32_t>(get_field(bits, field_day::section));
    std::string section = "??";
    for (int i = 0; i < section_count; ++i)
        if (sections[i].number == number)
            section = sections[i].name;
    std::string r = get_field(bits, field_day::r) ? " R" : "";
    return first + " " + second + r + " " + std::to_string(count) + category + " " + section;
}
