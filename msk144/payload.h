// The 77-bit payload and the arithmetic its fields need: numbers of up to
// 71 bits (free text and telemetry), written into and read from bit ranges.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "channel.h"
#include "msk144.h"
#include "layout.h"
#include "msk144.h"

// An unsigned number of up to 128 bits, enough for the 71-bit fields.
struct Wide {
    uint64_t high = 0;
    uint64_t low = 0;
};

// value * factor + addend; factor and addend below 2^32.
Wide wide_multiply_add(Wide value, uint32_t factor, uint32_t addend);
// value / divisor, and the remainder in *remainder; divisor below 2^32.
Wide wide_divide(Wide value, uint32_t divisor, uint32_t* remainder);
bool wide_is_zero(Wide value);

// A field of the payload (layout.h), its first bit the most significant;
// up to 64 bits for the plain forms, up to 71 for the wide ones.
void put_field(PayloadBits& bits, Field field, uint64_t value);
uint64_t get_field(const PayloadBits& bits, Field field);
void put_wide_field(PayloadBits& bits, Field field, Wide value);
Wide get_wide_field(const PayloadBits& bits, Field field);

// Text without the blanks at either end (a message holds no tabs).
std::string without_outer_blanks(const std::string& text);

// Alphabets of the payload's text fields.
inline constexpr std::string_view free_text_alphabet = msk144_free_text_alphabet;
inline constexpr std::string_view call_alphabet = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ/";

// A character the free-text alphabet has no place for.
inline bool outside_free_text(char c)
{
    return free_text_alphabet.find(c) == std::string_view::npos;
}
