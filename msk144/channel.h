// Channel coding: the 77 payload bits of a message become its 144 channel
// symbols (the code bits with the sync words), an affine map over GF(2)
// measured from msk144code (channel_table.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "msk144.h"

inline constexpr int payload_bit_count = msk144_payload_bit_count;
inline constexpr int channel_symbol_count = msk144_symbol_count;

// Payload bit i (0 = first bit of the payload as printed, 76 = last bit of i3).
using PayloadBits = std::array<bool, payload_bit_count>;

// 144 symbols as three 64-bit words; symbol 0 is the top bit of word 0.
using ChannelWords = std::array<uint64_t, 3>;

extern const ChannelWords channel_constant;
extern const ChannelWords channel_columns[payload_bit_count];

// Symbol j of the channel words: the bit 63 - j % 64 of word j / 64. The
// encoder and the frame reader address symbols so, and only so: the words
// are a frame's bytes (Msk144Symbols) taken eight at a time, the first the
// most significant.
inline bool channel_symbol(const ChannelWords& words, int j)
{
    return (words[j / 64] >> (63 - j % 64)) & 1;
}

inline void flip_channel_symbol(ChannelWords& words, int j)
{
    words[j / 64] ^= uint64_t{1} << (63 - j % 64);
}

Msk144Symbols frame_of_words(const ChannelWords& words);
ChannelWords words_of_frame(const Msk144Symbols& frame);

// The 144 channel symbols of a payload.
Msk144Symbols channel_symbols(const PayloadBits& bits);
