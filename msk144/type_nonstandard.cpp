// 4, nonstandard calls: the 12-bit hash of one call, the other of up to 11
// characters, which of them comes first, RRR / RR73 / 73, and CQ.
#include "call_field.h"
#include "message_types.h"
#include "payload.h"

namespace {

// The base-38 number of a call of up to 11 characters, right-aligned; a
// character outside the alphabet counts as -1, and a number below 0 as 0.
uint64_t nonstandard_call_number(const std::string& call)
{
    int64_t n = 0;
    for (char c : call) {
        std::size_t place = call_alphabet.find(c);
        n = n * 38 + (place == std::string_view::npos ? -1 : static_cast<int64_t>(place));
    }
    return n < 0 ? 0 : static_cast<uint64_t>(n);
}

// A call with a prefix or suffix that a standard message would drop, or a
// /R or /P after a standard call.
bool is_compound_call(const std::string& word)
{
    char suffix = rover_or_portable(word);
    // So is a call that starts with a character outside the alphabet and has
    // a suffix that is dropped (rule C21: "CQ FADWD ]K1ABC/P", "CQ FADWD
    // >K1AB/AB" are free text; "CQ FADWD >K1/AB" drops the word). A call
    // in brackets is none ("CQ GIJDG <EO1I/R>" drops it).
    KnownCalls scratch;
    bool odd_with_suffix = !word.empty() && outside_free_text(word[0]) && !is_bracketed(word) &&
                           word.find('/', 4) != std::string::npos &&
                           standard_call_field(word, false, scratch).has_value();
    return without_compound_part(word) != word ||
           (suffix && is_standard_call(word.substr(0, word.size() - 2))) || odd_with_suffix;
}

// The 2-bit field for the word after the calls: RRR, RR73, 73, or none.
uint32_t sign_off_field(const std::string& word)
{
    if (word == "RRR")
        return 1;
    if (word == "RR73")
        return 2;
    return word == "73" ? 3 : 0;
}

// One call in angle brackets (sent as its 12-bit hash) or CQ, and one
// nonstandard call of up to 11 characters, then RRR, RR73 or 73; a third word
// of another kind is dropped.
std::optional<Packed> pack_hashed_and_plain(const std::vector<std::string>& words)
{
    // "CQ", a modifier, a bracket left open and one word more: msk144code
    // drops the word, whatever it is, after a call with its digit second and
    // no '/' ("CQ DX <K1A SA00", "CQ DX <K1ABC A.B") and after a compound
    // call it hashes there (rule C19: "CQ DX <AB/2E0AB SA00").
    bool open_bracket_runs_on =
        words.size() == 4 && words[0] == "CQ" && is_bracketed(words[2]) &&
        !hashed_call(words[2]).closed &&
        ((words[2].find('/') == std::string::npos && is_digit_second_call(words[2].substr(1))) ||
         (words[2].find('/') != std::string::npos &&
          is_bracket_hashable_after_cq_modifier(words[2])));
    bool slash_modifier = is_slash_modifier_before_hashed_call(words);
    // "CQ", a modifier and a compound call in brackets that msk144code hashes
    // there, and a word that no standard message took: the word is dropped
    // (rule C80: "CQ DX <K1ABC/P> RS99").
    bool hashed_after_modifier = (words.size() == 3 || words.size() == 4) && words[0] == "CQ" &&
                                 is_bracketed(words[2]) &&
                                 (words.size() == 3 || hashed_call(words[2]).closed) &&
                                 is_bracket_hashable_after_cq_modifier(words[2]);
    if (words.size() < 2 ||
        (words.size() > 3 && !open_bracket_runs_on && !slash_modifier && !hashed_after_modifier))
        return std::nullopt;
    Packed packed;
    uint32_t r2 = words.size() == 3 ? sign_off_field(words[2]) : 0;
    bool cq = words[0] == "CQ";
    HashedCall hashed;
    std::string plain;
    std::string bracketed;  // the word of the hashed call
    bool hashed_second = false;
    if (open_bracket_runs_on || slash_modifier || hashed_after_modifier) {
        // CQ and a modifier before a compound call in brackets: msk144code
        // sends "CQ_" and the modifier as the plain call (the '_' counts as
        // -1), the hashed call after it.
        cq = false;
        plain = "CQ_" + words[1];
        bracketed = words[2];
        hashed = hashed_call(bracketed);
        hashed_second = true;
        // After a modifier with a '/' in it, RRR, RR73 or 73 is kept
        // ("CQ /K1A <K1ABC/P> 73" is "CP//K1A <K1ABC/P> 73"); another word
        // is dropped.
        r2 = slash_modifier && words.size() == 4 ? sign_off_field(words[3]) : 0;
        packed.rule = words.size() == 4 ? rule_cq_modifier_bracket_word_dropped
                                        : rule_cq_modifier_bracket;
        if (open_bracket_runs_on)
            packed.rule = rule_open_bracket_runs_on;
        if (slash_modifier)
            packed.rule = rule_slash_modifier_open_bracket;
    } else if (cq) {
        // CQ with a call in brackets sends the call itself.
        plain = is_bracketed(words[1]) ? bracket_inner(words[1]) : words[1];
        // After CQ and a modifier, a compound call in brackets that
        // msk144code does not hash there makes free text (rule C43: "CQ DX
        // <K1A/PQR>").
        bool compound_after_modifier = words.size() == 3 && is_bracketed(words[2]) &&
                                       words[2].find('/') != std::string::npos;
        if (words[1].size() < 5 && compound_after_modifier)
            return packing_outcome(PackOutcome::declined, rule_cq_modifier_bracket);
        if (words[1].size() < 5)
            return std::nullopt;
        // A third word after CQ and the call is dropped, unless it is a
        // compound call: then free text ("CQ FADWD K1ABC/P", rule C44).
        if (words.size() == 3 && is_compound_call(words[2]))
            return packing_outcome(PackOutcome::declined, rule_cq_third_word_dropped);
        if (words.size() == 3)
            packed.rule = rule_cq_third_word_dropped;
        r2 = 0;
    } else if (is_bracketed(words[0])) {
        // With both in brackets the second is sent as a plain call, without
        // its first and last character.
        bracketed = words[0];
        hashed = hashed_call(bracketed);
        plain = is_bracketed(words[1]) ? words[1].substr(1, words[1].size() - 2) : words[1];
    } else if (is_bracketed(words[1]) && !is_bracketed(words[0])) {
        bracketed = words[1];
        hashed = hashed_call(bracketed);
        plain = words[0];
        hashed_second = true;
    } else {
        return std::nullopt;
    }
    // A longer call is sent as its first 11 characters, a longer hashed one
    // shown as its first 12 (rule C41).
    if (hashed.call.size() > 11)
        packed.rule = rule_long_call_cut;
    if (plain.size() > 11) {
        plain.resize(11);
        packed.rule = rule_long_call_cut;
    }
    // Two standard calls make a standard message or nothing. msk144code
    // judges the bracketed one without its first and last character, so a
    // call cut short before its '>' may count as standard (rule C72:
    // "<K1ABCD W9XYZ").
    if (!cq && passes_standard_test(bracket_inner(bracketed)) && passes_standard_test(plain))
        return packing_outcome(PackOutcome::declined, rule_standard_pair_not_nonstandard);
    uint32_t h12 = 0;
    if (cq) {
        // The hash is of the call up to its '>' (also in a call without
        // brackets), though the call sent is cut to its inner part; under 3
        // characters the hash is 0.
        std::string hashed_part =
            is_bracketed(words[1]) ? hashed_call(words[1]).call : plain.substr(0, plain.find('>'));
        // "<...>" is the hash 0 here too (rule C16).
        if (hashed_part.size() >= 3 && hashed_part != "...")
            h12 = call_hash(hashed_part, 12);
    } else if (hashed.closed && hashed.call == "...") {
        // "<...>", what a listing prints for a hash it cannot name, is the
        // hash 0 (rule C16).
        packed.rule = rule_unnamed_hash;
    } else if (hashed.usable) {
        // Here msk144code names the call again even without its '>'.
        h12 = call_hash(hashed.call, 12);
        remember_call(packed.known, hashed.call);
    }
    uint64_t plain_number = nonstandard_call_number(plain);
    // An empty plain call keeps its blank before the hashed one (rule C81).
    if (call58_text(plain_number).empty() && hashed_second && !cq && !packed.rule)
        packed.rule = rule_blank_before_hashed_call;
    // A call of fewer than three characters in brackets is the hash 0, which
    // a receiver prints "<...>" (rule C91).
    if (!cq && !hashed.usable && !packed.rule)
        packed.rule = rule_short_call_hash_zero;
    put_field(packed.bits, nonstandard::hash, h12);
    put_field(packed.bits, nonstandard::call, plain_number);
    put_field(packed.bits, nonstandard::hashed_second, hashed_second ? 1 : 0);
    put_field(packed.bits, nonstandard::ending, r2);
    put_field(packed.bits, nonstandard::cq, cq ? 1 : 0);
    put_field(packed.bits, field_i3, 4);
    return packed;
}

// Two plain calls, one of them compound or with a suffix, that no standard
// message takes: msk144code sends a nonstandard-call message whose fields it
// never set (printed "<...>", or leftovers of other runs): rule U2.
std::optional<Packed> pack_empty_nonstandard(const std::vector<std::string>& words)
{
    // So too "CQ", a '/' and a standard call (after a short prefix too, rule
    // C73), and a call that no standard message takes with what follows ("CQ
    // /K1A W9X R", "CQ /K1A W9X/P", "CQ /K1A A/W9X", "CQ MF/K1ABC W9X FN4").
    std::string third = words.size() > 2 ? without_compound_part(words[2]) : std::string();
    std::string slash_part = words.size() > 1 ? slash_modifier_part(words[1]) : std::string();
    if ((words.size() == 3 || words.size() == 4) && words[0] == "CQ" && slash_part.size() > 1 &&
        is_standard_call(slash_part.substr(1)) &&
        passes_standard_test(third.substr(0, third.find('/'))))
        return packing_outcome(PackOutcome::undefined, rule_fields_left_empty);
    if (words.size() < 2 || words.size() > 3)
        return std::nullopt;
    bool slash = false;
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string& word = words[i];
        if (is_bracketed(word) || word == "CQ" || word == "QRZ" || word == "DE")
            return std::nullopt;
        std::string call = without_compound_part(word);
        bool slash_second = is_slash_second_after_prefix(word, call);
        if (rover_or_portable(call))
            call.resize(call.size() - 2);
        // A lone '/' after a call of six characters counts too.
        if (call.size() == 7 && call.back() == '/')
            call.pop_back();
        // A word with a '/' first does not count (nor its /P), but with six
        // characters after that '/' that a standard message takes as a call
        // it is taken for a compound call (measured: "B3L /G6CUQF 7").
        KnownCalls scratch;
        bool slash_and_six = word.size() == 7 && word[0] == '/' &&
                             standard_call_field(word, false, scratch).has_value();
        // So does a call that starts with a character outside the alphabet
        // and has a suffix ("_K1AB/A", rule C21).
        bool odd_first = word[0] != '/' && outside_free_text(word[0]) &&
                         word.find('/') != std::string::npos &&
                         standard_call_field(word, false, scratch).has_value();
        if (!passes_standard_test(call) && !slash_second && !slash_and_six && !odd_first)
            return std::nullopt;
        slash = slash || (word[0] != '/' && word.find('/') != std::string::npos) || slash_and_six;
    }
    if (!slash)
        return std::nullopt;
    return packing_outcome(PackOutcome::undefined, rule_fields_left_empty);
}

}  // namespace

std::optional<Packed> pack_nonstandard(const std::string&, const std::vector<std::string>& words)
{
    if (std::optional<Packed> packed = pack_hashed_and_plain(words))
        return packed;
    return pack_empty_nonstandard(words);
}

std::string unpack_nonstandard(const PayloadBits& bits, const KnownCalls& known)
{
    uint32_t h12 = static_cast<uint32_t>(get_field(bits, nonstandard::hash));
    std::string plain = call58_text(get_field(bits, nonstandard::call));
    bool hashed_second = get_field(bits, nonstandard::hashed_second) != 0;
    uint32_t r2 = static_cast<uint32_t>(get_field(bits, nonstandard::ending));
    bool cq = get_field(bits, nonstandard::cq) != 0;
    std::string text;
    if (cq) {
        text = std::string("CQ ").append(plain);
    } else {
        std::string hashed = in_brackets(call_of_hash(known, h12, 12));
        text = hashed_second ? plain + " " + hashed : hashed + " " + plain;
    }
    static const char* const endings[] = {"", " RRR", " RR73", " 73"};
    // The listing keeps the blank before a hashed second call after an empty
    // first one (rule C81).
    text += endings[r2];
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}
