// Reading channel symbols back: the affine channel map inverted over GF(2),
// and the nearest valid frame by syndromes. A syndrome here is what is left
// of a 144-symbol vector after every row of the map's echelon basis that it
// holds has been taken away: 0 exactly for the map's image, and linear, so
// the syndrome of a set of changed symbols is the xor of theirs.
#include <algorithm>
#include <array>

#include "calls.h"
#include "channel.h"
#include "msk144.h"
#include "message.h"

namespace {

using Vector = ChannelWords;  // 144 symbols, symbol 0 the top bit of word 0
using Combination = std::array<uint64_t, 2>;  // payload bits, bit i at (i / 64, i % 64)

Vector xor_of(const Vector& a, const Vector& b)
{
    return {a[0] ^ b[0], a[1] ^ b[1], a[2] ^ b[2]};
}

bool is_zero(const Vector& v)
{
    return (v[0] | v[1] | v[2]) == 0;
}

int first_symbol(const Vector& v)
{
    for (int j = 0; j < channel_symbol_count; ++j)
        if (channel_symbol(v, j))
            return j;
    return -1;
}

// The map's columns in echelon form: each row has a pivot symbol that no
// later row holds, and remembers which columns it was made of.
struct Basis {
    std::array<Vector, payload_bit_count> rows{};
    std::array<int, payload_bit_count> pivots{};
    std::array<Combination, payload_bit_count> made_of{};
    int count = 0;
};

// Takes the basis rows out of v in their order (a row never brings back the
// pivot of an earlier one), noting the columns taken in *made_of.
Vector reduce(const Basis& basis, Vector v, Combination* made_of)
{
    for (int r = 0; r < basis.count; ++r)
        if (channel_symbol(v, basis.pivots[r])) {
            v = xor_of(v, basis.rows[r]);
            if (made_of) {
                (*made_of)[0] ^= basis.made_of[r][0];
                (*made_of)[1] ^= basis.made_of[r][1];
            }
        }
    return v;
}

Basis make_basis()
{
    Basis basis;
    for (int i = 0; i < payload_bit_count; ++i) {
        Combination made_of{};
        made_of[i / 64] = uint64_t{1} << (i % 64);
        Vector row = reduce(basis, channel_columns[i], &made_of);
        // The columns are independent (rank 77): no column reduces to 0.
        int pivot = first_symbol(row);
        if (pivot < 0)
            continue;
        basis.rows[basis.count] = row;
        basis.pivots[basis.count] = pivot;
        basis.made_of[basis.count] = made_of;
        ++basis.count;
    }
    return basis;
}

struct PairSyndrome {
    Vector syndrome;
    int16_t first;
    int16_t second;
};

bool syndrome_less(const PairSyndrome& a, const PairSyndrome& b)
{
    return a.syndrome < b.syndrome;
}

// The syndromes of every single changed symbol.
struct Syndromes {
    Basis basis;
    std::array<Vector, channel_symbol_count> single{};
};

const Syndromes& syndromes()
{
    static const Syndromes table = [] {
        Syndromes t;
        t.basis = make_basis();
        for (int j = 0; j < channel_symbol_count; ++j) {
            Vector unit{};
            flip_channel_symbol(unit, j);
            t.single[j] = reduce(t.basis, unit, nullptr);
        }
        return t;
    }();
    return table;
}

// The syndromes of every pair of changed symbols, sorted for lookup. Distinct
// pairs have distinct syndromes (no valid frames are 4 or fewer symbols
// apart). Made only for a frame more than one symbol off: sorting the ten
// thousand pairs costs more than the rest of a run.
const std::vector<PairSyndrome>& pair_syndromes(const Syndromes& t)
{
    static const std::vector<PairSyndrome> pairs = [&t] {
        std::vector<PairSyndrome> made;
        made.reserve(channel_symbol_count * (channel_symbol_count - 1) / 2);
        for (int a = 0; a < channel_symbol_count; ++a)
            for (int b = a + 1; b < channel_symbol_count; ++b)
                made.push_back({xor_of(t.single[a], t.single[b]), static_cast<int16_t>(a),
                                static_cast<int16_t>(b)});
        std::sort(made.begin(), made.end(), syndrome_less);
        return made;
    }();
    return pairs;
}

const PairSyndrome* find_pair(const std::vector<PairSyndrome>& pairs, const Vector& syndrome)
{
    PairSyndrome key{syndrome, 0, 0};
    auto it = std::lower_bound(pairs.begin(), pairs.end(), key, syndrome_less);
    return it != pairs.end() && it->syndrome == syndrome ? &*it : nullptr;
}

// The fewest symbols whose change makes the syndrome 0, up to the searched
// distance, with the symbols themselves (in any order).
std::vector<int> nearest_change(const Syndromes& t, const Vector& syndrome)
{
    if (is_zero(syndrome))
        return {};
    for (int j = 0; j < channel_symbol_count; ++j)
        if (t.single[j] == syndrome)
            return {j};
    const std::vector<PairSyndrome>& pairs = pair_syndromes(t);
    if (const PairSyndrome* pair = find_pair(pairs, syndrome))
        return {pair->first, pair->second};
    for (int j = 0; j < channel_symbol_count; ++j)
        if (const PairSyndrome* pair = find_pair(pairs, xor_of(syndrome, t.single[j])))
            if (pair->first != j && pair->second != j)
                return {j, pair->first, pair->second};
    for (const PairSyndrome& outer : pairs)
        if (const PairSyndrome* pair = find_pair(pairs, xor_of(syndrome, outer.syndrome)))
            if (pair->first != outer.first && pair->first != outer.second &&
                pair->second != outer.first && pair->second != outer.second)
                return {outer.first, outer.second, pair->first, pair->second};
    return std::vector<int>(msk144_searched_distance + 1, -1);
}

}  // namespace

Msk144Frame msk144_read_frame(const Msk144Symbols& symbols, const std::string& calls_from)
{
    Msk144Frame frame;
    Vector read = words_of_frame(symbols);

    const Syndromes& t = syndromes();
    std::vector<int> change =
        nearest_change(t, reduce(t.basis, xor_of(read, channel_constant), nullptr));
    frame.distance = static_cast<int>(change.size());
    if (frame.distance > msk144_named_distance)
        return frame;
    std::sort(change.begin(), change.end());
    frame.differing = change;

    Vector nearest = read;
    for (int j : change)
        flip_channel_symbol(nearest, j);
    Combination made_of{};
    reduce(t.basis, xor_of(nearest, channel_constant), &made_of);
    PayloadBits bits{};
    for (int i = 0; i < payload_bit_count; ++i)
        bits[i] = (made_of[i / 64] >> (i % 64)) & 1;

    Unpacked unpacked = unpack_message(bits, pack_message(normalized_text(calls_from)).known);
    frame.sends_known = true;
    frame.symbols = frame_of_words(nearest);
    frame.text = unpacked.text;
    frame.type = unpacked.type;
    frame.type_name = unpacked.type_name;
    return frame;
}
