// 5, the EU VHF contest: "<CALL> <CALL> R 570012 JO62QM", both calls as
// hashes, R, the report, the serial number and a locator of six characters.
#include <algorithm>
#include <cstdio>

#include "call_field.h"
#include "message_types.h"
#include "payload.h"

namespace {

// A locator of six characters, AA00AA .. RR99XX, from the first six of the
// word (msk144code reads no further).
std::optional<uint32_t> locator_value(const std::string& word)
{
    if (word.size() < 6)
        return std::nullopt;
    std::optional<uint32_t> grid = grid_value(word.substr(0, 4));
    auto subsquare = [](char c) { return c >= 'A' && c <= 'X'; };
    if (!grid || !subsquare(word[4]) || !subsquare(word[5]))
        return std::nullopt;
    return (*grid * 24 + static_cast<uint32_t>(word[4] - 'A')) * 24 +
           static_cast<uint32_t>(word[5] - 'A');
}

std::string locator_text(uint32_t value)
{
    std::string text = grid_text(value / (24 * 24));
    text += static_cast<char>('A' + value / 24 % 24);
    text += static_cast<char>('A' + value % 24);
    return text;
}

// A call in brackets and its hash. A call cut before its '>', empty, or of
// more than 11 characters is the hash 0 (rule C39).
uint32_t eu_vhf_hash(const std::string& word, int bits, Packed& packed)
{
    HashedCall hashed = hashed_call(word);
    if (!hashed.closed || hashed.call.empty() || hashed.call.size() > 11) {
        // A second call cut short msk144code still names by its hash.
        if (bits == 22 && hashed.usable)
            remember_call(packed.known, hashed.call);
        packed.rule = rule_eu_vhf_empty_call;
        return 0;
    }
    if (hashed.usable)
        remember_call(packed.known, hashed.call);
    return call_hash(hashed.call, bits);
}

}  // namespace

// Four words, or five with one between the calls and the report (only an R
// counts there; any other word msk144code drops).
std::optional<Packed> pack_eu_vhf(const std::string& text, const std::vector<std::string>& words)
{
    if (words.size() != 4 && words.size() != 5)
        return std::nullopt;
    std::string exchange = words[words.size() - 2];
    std::optional<uint32_t> locator = locator_value(words.back());
    // The report and the serial number: six digits, 52 to 59 first.
    // msk144code reads them as a number, zeros before it dropped (rule C38:
    // "0570012" is 570012).
    bool digits = !exchange.empty() && exchange.find_first_not_of("0123456789") == std::string::npos;
    std::size_t zeros = digits ? std::min(exchange.find_first_not_of('0'), exchange.size()) : 0;
    exchange.erase(0, zeros);
    bool six_digits = digits && exchange.size() == 6;
    if (!is_bracketed(words[0]) || !is_bracketed(words[1]) || !six_digits || exchange[0] != '5' ||
        exchange[1] < '2' || !locator)
        return std::nullopt;
    // msk144code takes the exchanges from 520001 to 594095 only (rule C38).
    if (exchange < "520001" || exchange > "594095") {
        return free_text_by_rule(text, rule_eu_vhf_exchange_range);
    }
    Packed packed;
    if (zeros > 0)
        packed.rule = rule_eu_vhf_exchange_range;
    uint32_t first = eu_vhf_hash(words[0], 12, packed);
    uint32_t second = eu_vhf_hash(words[1], 22, packed);
    uint32_t serial = 0;
    for (std::size_t i = 2; i < exchange.size(); ++i)
        serial = serial * 10 + static_cast<uint32_t>(exchange[i] - '0');
    put_field(packed.bits, eu_vhf::first_hash, first);
    put_field(packed.bits, eu_vhf::second_hash, second);
    // Another word than R there, and what follows a locator's sixth
    // character, msk144code drops (rule C68).
    if ((words.size() == 5 && words[2] != "R") || words.back().size() > 6)
        packed.rule = rule_eu_vhf_rest_dropped;
    put_field(packed.bits, eu_vhf::r, words.size() == 5 && words[2] == "R" ? 1 : 0);
    put_field(packed.bits, eu_vhf::report, static_cast<uint64_t>(exchange[1] - '2'));
    put_field(packed.bits, eu_vhf::serial, serial > 2047 ? 2047 : serial);
    put_field(packed.bits, eu_vhf::locator, *locator);
    put_field(packed.bits, field_i3, 5);
    return packed;
}

std::string unpack_eu_vhf(const PayloadBits& bits, const KnownCalls& known)
{
    uint32_t first = static_cast<uint32_t>(get_field(bits, eu_vhf::first_hash));
    uint32_t second = static_cast<uint32_t>(get_field(bits, eu_vhf::second_hash));
    char exchange[16];
    std::snprintf(exchange, sizeof exchange, "5%u%04u",
                  static_cast<unsigned>(get_field(bits, eu_vhf::report) + 2),
                  static_cast<unsigned>(get_field(bits, eu_vhf::serial)));
    std::string r = get_field(bits, eu_vhf::r) ? " R " : " ";
    uint32_t locator = static_cast<uint32_t>(get_field(bits, eu_vhf::locator));
    // The hash 0 msk144code shows as the empty call first ("<>", also for a
    // call whose hash is 0: "<GA7Z> <AB>" shows "<> <...>"), as no call
    // second.
    std::string first_call = first == 0 ? "" : call_of_hash(known, first, 12);
    std::string second_call = second == 0 ? "..." : call_of_hash(known, second, 22);
    return in_brackets(first_call) + " " + in_brackets(second_call) + r + exchange + " " +
           locator_text(locator);
}
