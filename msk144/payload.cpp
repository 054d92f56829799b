#include "payload.h"

Wide wide_multiply_add(Wide value, uint32_t factor, uint32_t addend)
{
    // Four 32-bit limbs, the lowest first.
    uint64_t limbs[4] = {value.low & 0xffffffffu, value.low >> 32, value.high & 0xffffffffu,
                         value.high >> 32};
    uint64_t carry = addend;
    for (uint64_t& limb : limbs) {
        // At most (2^32 - 1) * 2^32, which still fits 64 bits; a carry out of the last limb is
        // dropped.
        uint64_t product = limb * factor + carry;
        limb = product & 0xffffffffu;
        carry = product >> 32;
    }
    return {limbs[2] | limbs[3] << 32, limbs[0] | limbs[1] << 32};
}

Wide wide_divide(Wide value, uint32_t divisor, uint32_t* remainder)
{
    uint64_t limbs[4] = {value.high >> 32, value.high & 0xffffffffu, value.low >> 32,
                         value.low & 0xffffffffu};
    uint64_t rest = 0;
    for (uint64_t& limb : limbs) {
        // The rest stays below the divisor, so each quotient fits its 32-bit limb; the divisor
        // must not be 0.
        uint64_t current = rest << 32 | limb;
        limb = current / divisor;
        rest = current % divisor;
    }
    *remainder = static_cast<uint32_t>(rest);
    return {limbs[0] << 32 | limbs[1], limbs[2] << 32 | limbs[3]};
}

bool wide_is_zero(Wide value)
{
    return value.high == 0 && value.low == 0;
}

void put_field(PayloadBits& bits, Field field, uint64_t value)
{
    auto [first, width] = field;
    // Bits of value above the field's width are dropped without notice.
    for (int i = 0; i < width; ++i)
        bits[first + width - 1 - i] = (value >> i & 1) != 0;
}

uint64_t get_field(const PayloadBits& bits, Field field)
{
    auto [first, width] = field;
    uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value = value << 1 | (bits[first + i] ? 1 : 0);
    return value;
}

void put_wide_field(PayloadBits& bits, Field field, Wide value)
{
    auto [first, width] = field;
    for (int i = 0; i < width; ++i) {
        // Shifting a 64-bit number by 64 or more is undefined, hence the switch to high.
        uint64_t bit = i < 64 ? value.low >> i : value.high >> (i - 64);
        bits[first + width - 1 - i] = (bit & 1) != 0;
    }
}

Wide get_wide_field(const PayloadBits& bits, Field field)
{
    auto [first, width] = field;
    Wide value;
    for (int i = 0; i < width; ++i) {
        // high goes first: it needs the top bit of low before low shifts it out.
        value.high = value.high << 1 | value.low >> 63;
        value.low = value.low << 1 | (bits[first + i] ? 1 : 0);
    }
    return value;
}

std::string without_outer_blanks(const std::string& text)
{
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}
