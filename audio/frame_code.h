// The frame as the receiver sees it. At the end of channel symbol k the MSK
// signal's phase stands on one axis, (-j)^(k+1) turned by the sign of
// bit(k) = symbol(0) xor ... xor symbol(k), the running parity of the
// symbols. Those 144 bits are an affine image of the 77 payload bits (the
// channel map with running sums taken), 16 of them always the same: the two
// sync words. The decoder works on them.
#pragma once

#include <array>
#include <cstdint>

#include "msk144/msk144.h"

inline constexpr int frame_bit_count = msk144_symbol_count;
inline constexpr int frame_payload_bits = msk144_payload_bit_count;

using FrameBits = std::array<uint64_t, 3>;  // bit k at word k / 64, bit k % 64

struct FrameCode {
    FrameBits constant{};
    std::array<FrameBits, frame_payload_bits> rows{};
    FrameBits sync_mask{};  // the bits that no payload changes
};

const FrameCode& frame_code();

inline bool frame_bit(const FrameBits& bits, int k)
{
    return (bits[k / 64] >> (k % 64)) & 1;
}

// The running parity of a frame's channel symbols, and back.
FrameBits frame_bits_of_symbols(const Msk144Symbols& symbols);
Msk144Symbols symbols_of_frame_bits(const FrameBits& bits);

struct FrameDecode {
    FrameBits bits{};  // the nearest frame found
    int hard_errors = 0;  // bits whose sign disagrees with it
    double cost = 0;  // the sum of |soft| over those bits
};

// Ordered-statistics decoding of order 2: soft[k] > 0 says bit k is 0, its
// size how sure. Returns the frame of least cost among those it tries.
FrameDecode decode_frame_bits(const float soft[frame_bit_count]);
