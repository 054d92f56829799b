// 0.1, the DXpedition mode: "CALL RR73; NEXT <DXCALL> REPORT", the call
// given RR73, the next call, the DXpedition's own call as its 10-bit hash,
// and the report to the next call.
#include <cstdio>

#include "call_field.h"
#include "message_types.h"
#include "payload.h"

namespace {

// The report as msk144code reads it here: a sign or none, then digits up
// to a '/', ',' or ';' (rule C66). -99 it takes for no number at all (rule
// C35).
std::optional<int> dxpedition_report(const std::string& word, const char** rule)
{
    std::size_t end = number_end(word);
    std::size_t first = word[0] == '+' || word[0] == '-' ? 1 : 0;
    if (end == first)
        return std::nullopt;
    int value = 0;
    for (std::size_t i = first; i < end; ++i) {
        if (!is_digit(word[i]))
            return std::nullopt;
        value = value * 10 + (word[i] - '0');
        if (value > 99999)
            value = 99999;  // beyond the field's range all the same
    }
    if (word[0] == '-')
        value = -value;
    if (value == -99) {
        *rule = rule_dxpedition_minus_99;
        return std::nullopt;
    }
    if (first == 0 || end < word.size() || value < -30 || value > 32)
        *rule = rule_dxpedition_report_read;
    return value;
}

}  // namespace

std::optional<Packed> pack_dxpedition(const std::string& text,
                                      const std::vector<std::string>& words)
{
    if (words.size() != 5 || words[1] != "RR73;" || !is_bracketed(words[3]))
        return std::nullopt;
    HashedCall dx = hashed_call(words[3]);
    if (!dx.closed || dx.call.size() > 11)
        return std::nullopt;
    std::optional<ContestCalls> calls = contest_calls(words[0], words[2]);
    if (!calls || calls->unmeasured)
        return std::nullopt;
    const char* rule = nullptr;
    std::optional<int> report = dxpedition_report(words[4], &rule);
    if (!report && rule) {
        return free_text_by_rule(text, rule);
    }
    if (!report)
        return std::nullopt;
    // Steps of 2 dB from -30, the half step dropped towards 0 dB.
    int step = (*report + 30) / 2;
    Packed packed;
    // msk144code names the DXpedition's hash from every call the message
    // gave, the standard ones too (rule C67: "N5QN RR73; Y7HIA <AB> -5"
    // shows <N5QN>, whose 10-bit hash is that of AB).
    // A call in a bracket left open it keeps without the '<' ("W9XYZ RR73;
    // <K1AB/AB <F8> -15" shows <K1AB/AB>, whose 10-bit hash is that of F8).
    packed.known = calls->known;
    auto name_of = [](const std::string& word) {
        return is_bracketed(word) && !hashed_call(word).closed ? word.substr(1) : word;
    };
    std::string first_name = name_of(words[0]);
    std::string second_name = name_of(words[2]);
    remember_if_nameable(packed.known, first_name);
    remember_if_nameable(packed.known, second_name);
    if (dx.usable)
        remember_call(packed.known, dx.call);
    uint32_t dx_hash = call_hash(dx.call, 10);
    packed.rule = rule ? rule : calls->first.rule ? calls->first.rule : calls->second.rule;
    if (!dx.usable &&
        (call_hash(first_name, 10) == dx_hash || call_hash(second_name, 10) == dx_hash))
        packed.rule = rule_dxpedition_hash_from_any_call;
    put_field(packed.bits, dxpedition::first_call, calls->first.c28);
    put_field(packed.bits, dxpedition::second_call, calls->second.c28);
    put_field(packed.bits, dxpedition::hash, dx_hash);
    put_field(packed.bits, dxpedition::report,
              static_cast<uint64_t>(step < 0    ? 0
                                    : step > 31 ? 31
                                                : step));
    put_field(packed.bits, field_n3, 1);
    return packed;
}

std::string unpack_dxpedition(const PayloadBits& bits, const KnownCalls& known)
{
    std::string first =
        call28_text(static_cast<uint32_t>(get_field(bits, dxpedition::first_call)), known);
    std::string second =
        call28_text(static_cast<uint32_t>(get_field(bits, dxpedition::second_call)), known);
    uint32_t hash = static_cast<uint32_t>(get_field(bits, dxpedition::hash));
    char report[8];
    std::snprintf(report, sizeof report, "%+03d",
                  static_cast<int>(get_field(bits, dxpedition::report)) * 2 - 30);
    return first + " RR73; " + second + " " + in_brackets(call_of_hash(known, hash, 10)) + " " +
           report;
}
