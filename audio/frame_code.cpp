// Ordered-statistics decoding over the frame's affine code: the 77 most
// reliable independent bits are taken as they came, the others follow from
// them, and every change of one or two of the 77 is tried.
#include "frame_code.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

#include "msk144/msk144.h"

namespace {

void set_bit(FrameBits& bits, int k)
{
    bits[k / 64] |= uint64_t{1} << (k % 64);
}

FrameBits xor_of(const FrameBits& a, const FrameBits& b)
{
    return {a[0] ^ b[0], a[1] ^ b[1], a[2] ^ b[2]};
}

double cost_of(const FrameBits& difference, const float* reliability)
{
    double cost = 0;
    for (int w = 0; w < 3; ++w)
        for (uint64_t word = difference[w]; word; word &= word - 1)
            cost += reliability[w * 64 + std::countr_zero(word)];
    return cost;
}

int count_of(const FrameBits& bits)
{
    return std::popcount(bits[0]) + std::popcount(bits[1]) + std::popcount(bits[2]);
}

}  // namespace

FrameBits frame_bits_of_symbols(const Msk144Symbols& symbols)
{
    FrameBits bits{};
    bool parity = false;
    for (int k = 0; k < frame_bit_count; ++k) {
        parity ^= symbols.symbol(k);
        if (parity)
            set_bit(bits, k);
    }
    return bits;
}

Msk144Symbols symbols_of_frame_bits(const FrameBits& bits)
{
    Msk144Symbols symbols;
    bool before = false;  // the running parity of a whole frame is even
    for (int k = 0; k < frame_bit_count; ++k) {
        symbols.set_symbol(k, frame_bit(bits, k) != before);
        before = frame_bit(bits, k);
    }
    return symbols;
}

const FrameCode& frame_code()
{
    static const FrameCode code = [] {
        FrameCode c;
        c.constant = frame_bits_of_symbols(msk144_channel_constant());
        FrameBits any{};
        for (int i = 0; i < frame_payload_bits; ++i) {
            // The running sums of a column: the column's own bits, since the
            // map is affine and the sums are linear.
            c.rows[i] = frame_bits_of_symbols(msk144_channel_column(i));
            for (int w = 0; w < 3; ++w)
                any[w] |= c.rows[i][w];
        }
        for (int k = 0; k < frame_bit_count; ++k)
            if (!frame_bit(any, k))
                set_bit(c.sync_mask, k);
        return c;
    }();
    return code;
}

FrameDecode decode_frame_bits(const float soft[frame_bit_count])
{
    const FrameCode& code = frame_code();
    float reliability[frame_bit_count];
    FrameBits hard{};
    for (int k = 0; k < frame_bit_count; ++k) {
        reliability[k] = std::fabs(soft[k]);
        if (soft[k] < 0)
            set_bit(hard, k);
    }
    std::array<int, frame_bit_count> order;
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return reliability[a] > reliability[b]; });

    // Gauss-Jordan elimination in that order: row r ends with pivot bit
    // pivots[r], which no other row holds.
    std::array<FrameBits, frame_payload_bits> rows = code.rows;
    std::array<int, frame_payload_bits> pivots{};
    int rank = 0;
    for (int k : order) {
        if (rank == frame_payload_bits)
            break;
        int found = -1;
        for (int r = rank; r < frame_payload_bits; ++r)
            if (frame_bit(rows[r], k)) {
                found = r;
                break;
            }
        if (found < 0)
            continue;
        std::swap(rows[rank], rows[found]);
        for (int r = 0; r < frame_payload_bits; ++r)
            if (r != rank && frame_bit(rows[r], k))
                rows[r] = xor_of(rows[r], rows[rank]);
        pivots[rank] = k;
        ++rank;
    }

    // Order 0: the pivot bits as received.
    FrameBits base = code.constant;
    const FrameBits target = xor_of(hard, code.constant);
    for (int r = 0; r < rank; ++r)
        if (frame_bit(target, pivots[r]))
            base = xor_of(base, rows[r]);
    FrameBits base_difference = xor_of(base, hard);
    FrameDecode best{base, 0, cost_of(base_difference, reliability)};
    // Orders 1 and 2: the changes, each against the difference it makes.
    for (int a = 0; a < rank; ++a) {
        const FrameBits one = xor_of(base_difference, rows[a]);
        double cost = cost_of(one, reliability);
        if (cost < best.cost)
            best = {xor_of(base, rows[a]), 0, cost};
        for (int b = a + 1; b < rank; ++b) {
            const FrameBits two = xor_of(one, rows[b]);
            double cost2 = cost_of(two, reliability);
            if (cost2 < best.cost)
                best = {xor_of(xor_of(base, rows[a]), rows[b]), 0, cost2};
        }
    }
    best.hard_errors = count_of(xor_of(best.bits, hard));
    return best;
}
