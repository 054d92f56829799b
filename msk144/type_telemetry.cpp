// 0.5, telemetry: up to 18 hex digits, their value in the first 71 bits.
#include "message_types.h"
#include "payload.h"
#include "words.h"

namespace {

constexpr std::size_t telemetry_digits = 18;  // 16^18 = 2^72: the first below 8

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
    if (text.size() > telemetry_digits)
        return false;
    std::size_t start = telemetry_digits - text.size();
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
}  // namespace

std::optional<Packed> pack_telemetry(const std::string& text, const std::vector<std::string>&)
{
    if (text == "DE" || text.find(' ') != std::string::npos)
        return std::nullopt;
    // msk144code reads no more than the first 18 characters (rule C36).
    std::string digits = text.substr(0, telemetry_digits);
    Wide value;
    bool signed_text = false;
    for (char c : digits) {
        bool sign = c == '+' || c == '-';
        if (!is_hex_digit(c) && !sign)
            return std::nullopt;
        signed_text = signed_text || sign;
        uint32_t digit = sign ? 0 : is_digit(c) ? c - '0' : c - 'A' + 10;
        value = wide_multiply_add(value, 16, digit);
    }
    // 18 digits of 8 or more first make a number beyond the field: free text
    // (rule C70).
    if ((value.high >> (field_text71.width - 64)) != 0)
        return packing_outcome(PackOutcome::declined, rule_telemetry_beyond_field);
    if (signed_text && !signs_read(digits))
        return packing_outcome(PackOutcome::declined, rule_signed_telemetry);
    Packed packed;
    put_wide_field(packed.bits, field_text71, value);
    put_field(packed.bits, field_n3, 5);
    if (signed_text)
        packed.rule = rule_signed_telemetry;
    else if (text.size() > telemetry_digits)
        packed.rule = rule_telemetry_first_18;
    return packed;
}

std::string unpack_telemetry(const PayloadBits& bits, const KnownCalls&)
{
    Wide value = get_wide_field(bits, field_text71);
    std::string text;
    while (!wide_is_zero(value)) {
        uint32_t digit = 0;
        value = wide_divide(value, 16, &digit);
        text.insert(text.begin(), "0123456789ABCDEF"[digit]);
    }
    return text;
}
