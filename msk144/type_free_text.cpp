// 0.0, free text: up to 13 characters of its alphabet, right-aligned, as
// one base-42 number in the first 71 bits. It takes what no other type
// takes.
#include "message_types.h"
#include "payload.h"

namespace {

constexpr std::size_t free_text_limit = 13;  // 42^13 < 2^71

}  // namespace

Packed pack_free_text(const std::string& text)
{
    Packed packed;
    Wide value;
    for (std::size_t i = 0; i < text.size() && i < free_text_limit; ++i) {
        std::size_t place = free_text_alphabet.find(text[i]);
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
    return trimmed(text);
}
