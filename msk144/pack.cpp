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

// Telemetry: hex digits alone, their value in the first 71 bits, n3 = 5.
std::optional<Packed> pack_telemetry(const std::string& text)
{
    if (text.size() > 13 || text == "DE")
        return std::nullopt;
    // A sign may lead; a minus only before a value of 0.
    std::size_t first = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
    if (first == 1 && text.size() == 1)
        return std::nullopt;
    Wide value;
    for (char c : text.substr(first)) {
        if (!is_hex_digit(c))
            return std::nullopt;
        value = wide_multiply_add(value, 16,
                                  static_cast<uint32_t>(is_digit(c) ? c - '0' : c - 'A' + 10));
    }
    if (text[0] == '-' && !wide_is_zero(value))
        return std::nullopt;
    Packed packed;
    put_wide_field(packed.bits, 0, 71, value);
    put_field(packed.bits, n3_first, 3, 5);
    return packed;
}

}  // namespace

std::string normalized_text(const std::string& argument)
{
    std::string text;
    for (std::size_t i = 0; i < argument.size() && i < 13 && argument[i] != '\0'; ++i) {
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
    for (std::size_t i = 0; i < text.size() && i < 13; ++i) {
        std::size_t place = free_text_alphabet.find(text[i]);
        if (place == std::string_view::npos)
            place = 0;
        value = wide_multiply_add(value, 42, static_cast<uint32_t>(place));
    }
    put_wide_field(packed.bits, 0, 71, value);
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
    if (std::optional<Packed> contest = pack_contest(words)) {
        if (contest->outcome == PackOutcome::free_text_as_roundup) {
            Packed text_packed = pack_free_text(text);
            text_packed.outcome = contest->outcome;
            return text_packed;
        }
        return *contest;
    }
    return pack_free_text(text);
}
