#include "pack.h"

#include <optional>
#include <vector>

#include "pack_words.h"
#include "payload.h"

namespace {

bool is_hex_digit(char c)
{
    return is_digit(c) || (c >= 'A' && c <= 'F');
}

// Hex digits, a '+' or '-' among them: msk144code reads the text
// right-aligned in 18 places as three signed numbers of six places each. A
// sign must lead its six (or the text), have digits after it there, and a
// '-' only a value of 0 (rule C12: "-056803E" and "ABCD+12345" are
// telemetry, "+CCC097", "-1" and "ABC+123456" free text). The sign's place
// counts as a 0.
bool signs_read(const std::string& text)
{
    if (text.size() > 18)
        return false;
    std::size_t start = 18 - text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '+' && text[i] != '-')
            continue;
        std::size_t place = start + i;
        std::size_t end = (place / 6 + 1) * 6 - start;  // the end of its six, in text
        if ((i > 0 && place % 6 != 0) || end == i + 1)
            return false;
        if (text[i] == '-' && text.find_first_not_of('0', i + 1) < end)
            return false;
    }
    return true;
}

// Telemetry: hex digits alone, their value in the first 71 bits, n3 = 5.
std::optional<Packed> pack_telemetry(const std::string& text)
{
    if (text == "DE")
        return std::nullopt;
    Wide value;
    bool signed_text = false;
    for (char c : text) {
        bool sign = c == '+' || c == '-';
        if (!is_hex_digit(c) && !sign)
            return std::nullopt;
        signed_text = signed_text || sign;
        uint32_t digit = sign ? 0 : is_digit(c) ? c - '0' : c - 'A' + 10;
        value = wide_multiply_add(value, 16, digit);
    }
    if (signed_text && !signs_read(text))
        return std::nullopt;
    Packed packed;
    put_wide_field(packed.bits, field_text71, value);
    put_field(packed.bits, field_n3, 5);
    if (signed_text)
        packed.rule = rule_signed_telemetry;
    return packed;
}

}  // namespace

std::string normalized_text(const std::string& argument)
{
    std::string text;
    for (std::size_t i = 0; i < argument.size() && i < message_limit && argument[i] != '\0'; ++i) {
        char c = argument[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c == ' ' && (text.empty() || text.back() == ' '))
            continue;
        text.push_back(c);
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

Packed pack_free_text(const std::string& text)
{
    Packed packed;
    Wide value;
    for (std::size_t i = 0; i < text.size() && i < message_limit; ++i) {
        std::size_t place = free_text_alphabet.find(text[i]);
        if (place == std::string_view::npos)
            place = 0;
        value = wide_multiply_add(value, 42, static_cast<uint32_t>(place));
    }
    put_wide_field(packed.bits, field_text71, value);
    return packed;
}

Packed pack_message(const std::string& text)
{
    std::vector<std::string> words = words_of(text);
    if (std::optional<Packed> telemetry = pack_telemetry(text))
        return *telemetry;
    if (std::optional<Packed> standard = pack_standard(words))
        return *standard;
    // A bracketed compound call before a power takes the power form.
    if (std::optional<Packed> power = pack_compound_power(words))
        return *power;
    if (std::optional<Packed> power = pack_call_grid_power(words))
        return *power;
    if (std::optional<Packed> nonstandard = pack_nonstandard(words))
        return *nonstandard;
    if (std::optional<Packed> empty = pack_empty_nonstandard(words))
        return *empty;
    if (std::optional<Packed> contest = pack_contest(words))
        return *contest;
    return pack_free_text(text);
}
