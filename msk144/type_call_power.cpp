// 0.6 as msk144code fills it: a call, a grid and a power level; or a
// compound call and a power level (the listing names the type "Undefined
// type").
#include "call_field.h"
#include "message_types.h"
#include "payload.h"

namespace {

// The power of these forms, one or two digits in dBm (an empty word is 0), as
// one of the 19 levels 0, 3, 7, 10, ... 60: the nearest, half-way up.
std::optional<uint64_t> power_level(const std::string& word)
{
    if (word.size() > 2)
        return std::nullopt;
    int power = 0;
    for (char c : word) {
        if (!is_digit(c))
            return std::nullopt;
        power = power * 10 + (c - '0');
    }
    int level = (power * 3 + 5) / 10;
    return static_cast<uint64_t>(level > 18 ? 18 : level);
}

// A prefix or suffix as a base-36 number. A '>', a '/' or any character
// outside the free-text alphabet counts as -1 ("K1ABC/X> 1" is K1ABC/WZ,
// "A)/K1AB 0" 9Z/K1AB); other signs make no number.
std::optional<int64_t> base36_value(const std::string& part)
{
    int64_t n = 0;
    for (char c : part) {
        bool odd = c == '/' || outside_free_text(c);
        if (!is_digit(c) && !is_letter(c) && !odd)
            return std::nullopt;
        n = n * 36 + (odd ? -1 : is_digit(c) ? c - '0' : c - 'A' + 10);
    }
    return n;
}

// The 16-bit field after a call with a suffix: from 36^3 on, the suffix of
// one or two characters in base 36, or two and a digit. After a call of three
// characters msk144code sends the call itself as the prefix instead.
std::optional<uint32_t> suffix_field(const std::string& call, const std::string& suffix)
{
    std::optional<int64_t> value = base36_value(suffix.size() == 3 ? suffix.substr(0, 2) : suffix);
    if (!value || (suffix.size() == 3 && !is_digit(suffix[2])))
        return std::nullopt;
    if (suffix.size() == 3)
        *value = *value * 10 + (suffix[2] - '0');
    if (call.size() == 3)
        return static_cast<uint32_t>(base36_value(call).value_or(0));
    return static_cast<uint32_t>(36 * 36 * 36 + *value);
}

// Type 0.6 as msk144code fills it for "CALL GRID POWER": the call's 28-bit
// field, the grid's 15 bits, and the power in dBm as one of the 19 levels 0,
// 3, 7, 10, ... 60 (the nearest, half-way up).
std::optional<Packed> pack_call_grid_power(const std::vector<std::string>& words)
{
    if (words.size() != 3)
        return std::nullopt;
    std::optional<uint32_t> grid = grid_value(words[1]);
    std::optional<uint64_t> level = power_level(words[2]);
    if (!grid || !level)
        return std::nullopt;
    Packed packed;
    const std::string& word = words[0];
    uint32_t c28 = 0;
    // Its call is a word of 3 to 6 characters (rule C26: "AB1CDEF FN42 7" is
    // free text, "<K1ABC> FN42 7" a nonstandard-call message).
    if (word.size() < 3 || word.size() > 6)
        return packing_outcome(PackOutcome::declined, rule_call_grid_power);
    if (is_bracketed(word)) {
        // Before a grid and a power msk144code hashes a call in brackets of
        // any length (it names it again only from 3 characters on); a call
        // cut short before its '>' goes as the hash 0 (printed <...>).
        HashedCall hashed = hashed_call(word);
        if (hashed.closed)
            c28 = c28_token_count + call_hash(hashed.call, 22);
        else
            c28 = c28_token_count;
        if (hashed.closed && hashed.usable)
            remember_call(packed.known, hashed.call);
    } else if (word == "QRZ") {
        c28 = c28_qrz;  // the one token a single word of three can be
    } else if (std::optional<uint32_t> field = standard_field_c28(word)) {
        c28 = *field;
    } else {
        // Any other call goes as its hash here, whatever its characters.
        c28 = c28_token_count + call_hash(word, 22);
        remember_if_nameable(packed.known, word);
    }
    packed.rule = rule_call_grid_power;
    put_field(packed.bits, call_power::call, c28);
    put_field(packed.bits, call_power::grid, *grid);
    put_field(packed.bits, call_power::grid_power, *level);
    put_field(packed.bits, field_n3, 6);
    return packed;
}

// Type 0.6 as msk144code fills it for "PREFIX/CALL POWER" or "CALL/SUFFIX
// POWER": the standard call's 28-bit field, then 16 bits for the prefix of up
// to 3 characters (base 36) or, from 36^3 on, the suffix of up to 2, the
// power level, and a 1 that tells this form from the one with a grid.
std::optional<Packed> pack_compound_power(const std::vector<std::string>& words)
{
    std::optional<uint64_t> level = words.size() == 2 ? power_level(words[1]) : std::nullopt;
    if (!level)
        return std::nullopt;
    const std::string& word = words[0];
    auto [split, before, after] = split_compound(word);
    if (!split)
        return std::nullopt;
    // After a hashed call of four characters, its digit second, a suffix of
    // four characters (with its '>' or any '/') stops msk144code (measured:
    // "<K1AB/QRP> 7", "<K1AB/Q/P> 7"; not so after three or five).
    if (is_bracketed(before) && before.size() == 5 && passes_standard_test(before) &&
        after.size() == 4)
        return packing_outcome(PackOutcome::stopped, rule_hashed_call_before_suffix);
    // After a prefix a call with its '/' second counts it -1 ("5/G/8HJ 68"
    // is 5/FZ8HJ), and so does a suffix ("X6EG/U/6 6" is X6EG/TZ6); any other
    // second '/' makes no such message.
    bool slash_second = is_slash_second_after_prefix(word, after);
    // A call with a character outside the free-text alphabet first, as a
    // standard message takes it: before a suffix (rule C21: "~K1AB/R 1"), or
    // after a prefix ("A/@M0D 0" is A/<...>).
    KnownCalls scratch;
    auto odd_first = [&scratch](const std::string& part) -> std::optional<CallField> {
        if (part.empty() || !outside_free_text(part[0]) || part[0] == '<')
            return std::nullopt;
        return standard_call_field(part, false, scratch);
    };
    std::optional<CallField> odd_first_call = odd_first(before);
    bool suffix_after_call = (is_standard_call(before) || odd_first_call ||
                              (is_bracketed(before) && passes_standard_test(before))) &&
                             after.size() <= (before.size() == 3 ? 2u : 3u);
    bool slash_first_base = !after.empty() && after[0] == '/';  // "B//K1A 5" is B/<...>
    // A suffix of four after a call of five stops msk144code, a '/' in it or
    // not (rule C17: "K1ABC/QRPP 5", "K1ABC/XY/P 5").
    if (before.size() == 5 && after.size() == 4 && passes_standard_test(before) &&
        !holds_sign(after))
        return packing_outcome(PackOutcome::stopped, rule_suffix_of_four);
    if (after.find('/') != std::string::npos && !slash_second && !suffix_after_call &&
        !slash_first_base)
        return std::nullopt;
    // A call cut short before its '>' goes as the hash 0 (printed <...>); as
    // the call after a prefix msk144code stops on it from four characters on
    // (a call of three makes a nonstandard-call message).
    bool hashed_base = is_bracketed(before);
    if (hashed_base && is_standard_call(after))
        return after.size() == 3 ? std::nullopt
                                 : std::optional<Packed>(
                                       packing_outcome(PackOutcome::stopped, rule_hashed_prefix));
    std::optional<CallField> odd_first_base =
        slash_first_base ? standard_call_field(after, false, scratch) : odd_first(after);

    // After a prefix, a call cut before its '>' goes as the hash 0 (printed
    // <...>; rule C22: "PJ4/<K1A 32").
    bool open_bracket_after = after.size() >= 4 && after[0] == '<' &&
                              after.find('>') == std::string::npos && !holds_sign(after);
    // A prefix of four before a call of four or more stops msk144code (a
    // prefix too long for its number; "ABCD/K1AB 5", "ABCD//K1A 5",
    // "3DA0/<K1A 7"), unless a '+', '-', '.' or '?' makes it no compound call.
    if (before.size() == 4 && word.size() <= 10 && !holds_sign(word) && after.size() >= 4 &&
        (is_standard_call(after) || odd_first_base || open_bracket_after || slash_second))
        return packing_outcome(PackOutcome::stopped, rule_prefix_of_four);
    Packed packed;
    uint32_t c28 = 0;
    uint32_t field = 0;
    if (after.size() >= 4 &&
        (is_standard_call(after) || slash_second || odd_first_base || open_bracket_after) &&
        !before.empty() && before.size() <= 3) {
        std::optional<int64_t> prefix = base36_value(before);
        if (!prefix)
            return std::nullopt;
        if (*prefix < 0)
            return packing_outcome(PackOutcome::stopped, rule_prefix_below_zero);
        field = static_cast<uint32_t>(*prefix);
        c28 = odd_first_base       ? odd_first_base->c28
              : open_bracket_after ? c28_token_count
                                   : c28_standard_first + standard_call_number(after);
        if (open_bracket_after)
            packed.rule = rule_prefix_before_open_bracket;
    } else if ((before.size() >= 3 &&
                (is_standard_call(before) || (hashed_base && passes_standard_test(before))) &&
                !after.empty() && after.size() <= (before.size() == 3 ? 2u : 3u)) ||
               (odd_first_call && !after.empty() && after.size() <= 3 && !holds_sign(after))) {
        std::optional<uint32_t> suffix = suffix_field(before, after);
        if (!suffix)
            return std::nullopt;
        field = *suffix;
        c28 = odd_first_call ? odd_first_call->c28
                             : c28_standard_first + standard_call_number(before);
    } else {
        return std::nullopt;
    }
    if (hashed_base)
        c28 = c28_token_count;
    if (!packed.rule)
        packed.rule = rule_compound_power;
    put_field(packed.bits, call_power::call, c28);
    put_field(packed.bits, call_power::part, field);
    put_field(packed.bits, call_power::part_power, *level);
    put_field(packed.bits, call_power::with_part, 1);
    put_field(packed.bits, field_n3, 6);
    return packed;
}

std::string base36_text(uint32_t value)
{
    std::string text;
    do {
        text.insert(text.begin(), "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[value % 36]);
        value /= 36;
    } while (value > 0);
    return text;
}

std::string power_text(uint32_t level)
{
    return std::to_string((level * 10 + 1) / 3);
}

}  // namespace

// A bracketed compound call before a power takes the power form.
std::optional<Packed> pack_call_power(const std::string&, const std::vector<std::string>& words)
{
    if (std::optional<Packed> power = pack_compound_power(words))
        return power;
    return pack_call_grid_power(words);
}

std::string unpack_call_power(const PayloadBits& bits, const KnownCalls& known)
{
    uint32_t c28 = static_cast<uint32_t>(get_field(bits, call_power::call));
    std::string call = call28_text(c28, known);
    if (get_field(bits, call_power::with_part)) {
        uint32_t part = static_cast<uint32_t>(get_field(bits, call_power::part));
        uint32_t level = static_cast<uint32_t>(get_field(bits, call_power::part_power));
        constexpr uint32_t suffix_first = 36 * 36 * 36;
        std::string compound = base36_text(part) + "/" + call;
        if (part >= suffix_first) {
            // One or two characters in base 36, or from 36^2 on two and a digit.
            uint32_t suffix = part - suffix_first;
            std::string text = suffix < 36 * 36
                                   ? base36_text(suffix)
                                   : base36_text(suffix / 10) + std::to_string(suffix % 10);
            compound = call + "/" + text;
        }
        return compound + " " + power_text(level);
    }
    uint32_t g15 = static_cast<uint32_t>(get_field(bits, call_power::grid));
    uint32_t level = static_cast<uint32_t>(get_field(bits, call_power::grid_power));
    return call + " " + grid_text(g15) + " " + power_text(level);
}
