// 0.0, free text: up to 13 characters of its alphabet, right-aligned, as
// one base-42 number in the first 71 bits. It takes what no other type
// takes.
#include "message_types.h"
#include "payload.h"

Packed pack_free_text(const std::string& text)
{
    Packed packed;
    Wide value;
    // The first free_text_limit characters (42^13 < 2^71), right-aligned: a
    // blank they end in is dropped ("HELLO WORLDS AB" is sent as
    // " HELLO WORLDS").
    std::string kept = text.substr(0, free_text_limit);
    while (!kept.empty() && kept.back() == ' ')
        kept.pop_back();
    for (char c : kept) {
        std::size_t place = free_text_alphabet.find(c);
        if (place == std::string_view::npos)
            place = 0;
        value = wide_multiply_add(value, 42, static_cast<uint32_t>(place));
    }
    put_wide_field(packed.bits, field_text71, value);
    return packed;
}

std::optional<Packed> pack_free_text_type(const std::string& text, const std::vector<std::string>&)
{
    return pack_free_text(text);
}

std::string unpack_free_text(const PayloadBits& bits, const KnownCalls&)
{
    Wide value = get_wide_field(bits, field_text71);
    std::string text(free_text_limit, ' ');
    for (int i = static_cast<int>(free_text_limit) - 1; i >= 0; --i) {
        uint32_t digit = 0;
        value = wide_divide(value, 42, &digit);
        text[static_cast<std::size_t>(i)] = free_text_alphabet[digit];
    }
    return without_outer_blanks(text);
}
