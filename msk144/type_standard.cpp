// 1 and 2, the standard message: two calls, each with its /R (1) or /P (2)
// bit, R, and a grid or report; a CQ, QRZ or DE in place of the first call.
#include "call_field.h"
#include "message_types.h"
#include "payload.h"

namespace {

// A signal report: a sign and digits, which msk144code reads as a number up
// to a '/', ',' or ';' (-9/5Y is -09).
std::optional<int> report_value(const std::string& word)
{
    if (word.size() < 2 || (word[0] != '-' && word[0] != '+'))
        return std::nullopt;
    std::size_t end = number_end(word);
    if (end == 1)
        return std::nullopt;
    int value = 0;
    for (std::size_t i = 1; i < end; ++i) {
        if (!is_digit(word[i]))
            return std::nullopt;
        value = value * 10 + (word[i] - '0');
        if (value > 99999)
            value = 99999;  // out of the field's range all the same
    }
    return word[0] == '-' ? -value : value;
}

// A report, or R and a report.
bool is_report_word(const std::string& word)
{
    return report_value(word) || (word[0] == 'R' && report_value(word.substr(1)));
}

constexpr uint32_t g15_none = 32401;
constexpr uint32_t g15_rrr = 32402;
constexpr uint32_t g15_73 = 32404;

// A report of d dB: d + 35 above 32400, except that -50 .. -31 come after +50.
// A report of any size msk144code puts in the field as it comes, so a large
// one lands among the grids (-100 is RR35); beyond the field's 15 bits it
// stops.
std::optional<uint32_t> report_g15(int report)
{
    int value = report >= -50 && report <= -31 ? 32536 + report : 32435 + report;
    if (value < 0 || value > 32767)
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

// The first call's field for the modifier after CQ: three digits (CQ 123),
// up to four letters (a character that is neither letter nor digit counts as
// a blank there), or else "CQ_" and the modifier hashed.
CallField cq_modifier_field(const std::string& what, KnownCalls& known)
{
    CallField field;
    bool digits = what.size() == 3 && is_digit(what[0]) && is_digit(what[1]) && is_digit(what[2]);
    bool letters = what.size() <= 4;
    bool any_letter = false;
    for (char c : what) {
        letters = letters && !is_digit(c);
        any_letter = any_letter || is_letter(c);
    }
    letters = letters && any_letter;
    if (digits) {
        field.c28 = c28_cq_number + static_cast<uint32_t>((what[0] - '0') * 100 +
                                                          (what[1] - '0') * 10 + (what[2] - '0'));
    } else if (letters) {
        uint32_t n = 0;
        for (char c : what)
            n = n * 27 + (is_letter(c) ? static_cast<uint32_t>(c - 'A' + 1) : 0u);
        field.c28 = c28_cq_letters + n;
        // Here too a /R or /P at its end sets the first call's bit ("CQ A/P
        // V51B" is type 2, printed "QU1RK/P V51B": rule C45).
        field.suffix = rover_or_portable(what);
        if (field.suffix)
            field.rule = rule_cq_letters_suffix;
    } else {
        std::string hashed = "CQ_" + what;
        field.c28 = c28_token_count + call_hash(hashed, 22);
        field.rule = hashed.find('>') == std::string::npos ? rule_cq_modifier_hashed
                                                            : rule_name_to_bracket;
        // A /R or /P that ends the first 13 characters of "CQ_" and the
        // modifier sets the first call's bit (rule C18: "CQ <J5CQ/P>/PQ K1ABC"
        // is type 2, "CQ <K1ABC/P>/R K1ABC" has no /R).
        field.suffix = rover_or_portable(hashed.substr(0, 13));
        if (field.suffix != rover_or_portable(what))
            field.rule = rule_suffix_after_brackets;
        remember_if_nameable(known, hashed);
    }
    return field;
}

// A '/' after the first character, as msk144code looks for a suffix: in a
// word of seven that starts with '/', the seventh character is not read
// ("K1A /D1BIW/" is K1A and the hashed /D1BIW).
bool has_inner_slash(const std::string& word)
{
    std::size_t end = word.size() == 7 && word[0] == '/' ? 6 : word.size();
    return word.find('/', 1) < end;
}

// A modifier of a '/' and three characters or more (letters, digits, '/'
// and '>'): msk144code sends what follows the '/' as a call of its own, the
// standard call's number read leniently where it is shaped like one ("CQ
// /K1A W9X" is K1A W9X, "CQ /K1A/ W9X" a number it cannot print), its hash
// otherwise ("CQ /ABC W9X" is <ABC> W9X). A /R or /P at its end sets the
// call's bit. (Measured; shorter modifiers and other characters go as any.)
std::optional<CallField> slash_modifier_field(const std::string& what, KnownCalls& known)
{
    // Three to six characters after the '/'; a longer modifier goes as any
    // ("CQ /ABCDEFG B0I" is <CQ_/ABCDEFG> B0I).
    if (what.size() < 4 || what.size() > 7 || what[0] != '/')
        return std::nullopt;
    std::string call = what.substr(1);
    for (char c : call)
        if (!is_letter(c) && !is_digit(c) && c != '/' && c != '>')
            return std::nullopt;
    CallField field;
    field.suffix = rover_or_portable(call);
    if (std::optional<uint32_t> c28 = standard_field_c28(call)) {
        field.c28 = *c28;
        return field;
    }
    field.c28 = c28_token_count + call_hash(call, 22);
    remember_if_nameable(known, call);
    return field;
}

// A CQ modifier of three digits and one other character that is neither a
// letter nor a digit, anywhere among them ("+340", "226<", "33/0"; rule
// C14): msk144code reads its first three characters as a number, as
// Fortran's list-directed input reads them.
bool is_odd_number_modifier(const std::string& what)
{
    if (what.size() != 4 || what[0] == '/')
        return false;
    int digits = 0;
    for (char c : what)
        digits += is_digit(c) ? 1 : 0;
    return digits == 3 && !is_letter(what[0]) && !is_letter(what[1]) && !is_letter(what[2]) &&
           !is_letter(what[3]);
}

// What that reading gives: a number; none where it fails (msk144code stops:
// "5<9", "?42", ".12"); unread where it finds a null value before any
// digit and leaves the number as it was, memory it never set (",12", ";31",
// "12*", rule U7).
struct ModifierNumber {
    bool stops = false;
    bool unread = false;
    int value = 0;
};

ModifierNumber list_directed_number(const std::string& three)
{
    ModifierNumber out;
    // A ',', ';' or '/' ends the value; "r*c" is r copies of c.
    std::string token = three.substr(0, three.find_first_of(",;/"));
    if (std::size_t star = token.find('*'); star != std::string::npos) {
        for (std::size_t i = 0; i < star; ++i)
            out.stops = out.stops || !is_digit(token[i]);
        if (star == 0 || out.stops) {
            out.stops = true;  // no repeat count before it ("*12")
            return out;
        }
        token = token.substr(star + 1);
    }
    if (token.empty()) {
        out.unread = true;
        return out;
    }
    std::size_t at = token[0] == '+' || token[0] == '-' ? 1 : 0;
    if (at == token.size()) {
        out.stops = true;
        return out;
    }
    for (std::size_t i = at; i < token.size(); ++i) {
        if (!is_digit(token[i])) {
            out.stops = true;
            return out;
        }
        out.value = out.value * 10 + (token[i] - '0');
    }
    if (token[0] == '-')
        out.value = -out.value;
    return out;
}

// A /R or /P that ends what follows the brackets of a hashed call is its
// suffix (rule C18, then set in rule): "<K1ABC>/R/P" and "<K1ABC>/QRP/P"
// are /P. msk144code looks for it in the word's first 13 characters
// ("<ABCDEFGHI>/R/P" is /R, "<ABCDEFGHIJ>/P" none). 0 for none.
char suffix_after_brackets(const std::string& word, const char*& rule)
{
    if (!is_bracketed(word) || !hashed_call(word).closed)
        return 0;
    auto suffix_of = [](const std::string& text) -> char {
        std::string after = text.substr(text.find_last_of('>') + 1);
        bool suffix = after.size() >= 2 && after[after.size() - 2] == '/' &&
                      (after.back() == 'R' || after.back() == 'P');
        return suffix ? after.back() : '\0';
    };
    char seen = suffix_of(word.substr(0, 13));
    if (seen || suffix_of(word))
        rule = rule_suffix_after_brackets;
    return seen;
}

// A prefix of one to five letters and digits, a '/' and a standard call of
// four to six characters: after CQ and one word, with nothing after it, a
// call msk144code reads from memory it never set.
bool is_short_prefixed_call(const std::string& word)
{
    CompoundParts parts = split_compound(word);
    if (!parts.split || parts.before.empty() || parts.before.size() > 5)
        return false;
    for (char c : parts.before)
        if (!is_letter(c) && !is_digit(c))
            return false;
    return parts.after.size() >= 4 && parts.after.size() <= 6 && is_standard_call(parts.after);
}

// The word after the calls: a grid, RRR, 73, a report, or R and a report.
struct LastWord {
    uint32_t g15 = 0;
    bool r = false;
    bool stops = false;  // a report beyond the field's range
    const char* rule = nullptr;  // a compatibility rule that decided it
};

std::optional<LastWord> last_word_field(const std::string& word, bool r_before)
{
    LastWord last;
    // A longer word that starts with a grid is that grid (FN42AB, a
    // subsquare, is sent as FN42; so is FN42X).
    if (std::optional<uint32_t> grid = grid_value(word.substr(0, 4))) {
        last.g15 = *grid;
        if (word.size() > 4)
            last.rule = rule_grid_first_in_word;
        return last;
    }
    if (word == "RRR" || word == "73") {
        last.g15 = word == "RRR" ? g15_rrr : g15_73;
        return last;
    }
    std::optional<int> report = report_value(word);
    if (!report && word[0] == 'R' && !r_before) {
        report = report_value(word.substr(1));
        last.r = true;
    }
    if (!report)
        return std::nullopt;
    std::optional<uint32_t> field = report_g15(*report);
    last.stops = !field;
    last.g15 = field.value_or(0);
    if (number_end(word) < word.size())
        last.rule = rule_report_to_separator;
    else if (*report < -50 || *report > 49)
        last.rule = rule_report_beyond_range;
    return last;
}

}  // namespace

// Types 1 and 2: two calls (or a CQ, QRZ or DE first), then nothing, a grid,
// a report, R with a report or grid, RRR, RR73 or 73.
std::optional<Packed> pack_standard(const std::string&, const std::vector<std::string>& words)
{
    Packed packed;
    std::size_t at = 0;
    CallField first;
    bool modifier_stops = false;  // once the rest of the message packs
    bool modifier_unread = false;  // the same, and msk144code's number is unset
    bool any_bracketed = false;
    bool any_slash = false;
    for (std::size_t i = 0; i < words.size() && i < 2; ++i) {
        any_bracketed = any_bracketed || is_bracketed(words[i]);
        any_slash =
            any_slash || (!is_bracketed(words[i]) && words[i].find('/') != std::string::npos);
    }
    // Beside a hashed call msk144code sends a compound or /R, /P call as a
    // nonstandard one; so too when both calls are hashed and one has a '/'.
    // msk144code looks for the '/' in a word's first 13 characters
    // ("<ABCDEFGHIJK>/R <W9XYZ> RR73" is a standard message).
    bool both_bracketed = words.size() >= 2 && is_bracketed(words[0]) && is_bracketed(words[1]);
    auto slash_within = [](const std::string& word) {
        return word.find('/') < 13;
    };
    if (both_bracketed && (slash_within(words[0]) || slash_within(words[1])))
        return std::nullopt;
    if (any_bracketed && any_slash)
        return std::nullopt;
    bool strip_compound = !any_bracketed;
    if (words.size() >= 2 && words[0] == "DE") {
        first.c28 = c28_de;
        at = 1;
    } else if (words.size() >= 2 && words[0] == "QRZ") {
        first.c28 = c28_qrz;
        at = 1;
    } else if (words.size() >= 2 && words[0] == "CQ") {
        first.c28 = c28_cq;
        at = 1;
        if (words.size() == 3 && is_short_prefixed_call(words[2]))
            return packing_outcome(PackOutcome::undefined, rule_prefixed_call_after_cq_word);
        // The second word is a modifier (CQ DX, CQ 123) unless it is a call
        // that no other call follows.
        KnownCalls scratch;
        bool call_second = standard_call_field(words[1], strip_compound, scratch).has_value();
        // A '/' in a report (-9/5) makes it no call.
        bool report_third = words.size() >= 3 && is_report_word(words[2]);
        // A call that starts with a character outside the alphabet counts.
        // A word that starts with a grid is that grid, a '/' in it or not
        // ("CQ N3PG NK46/" is CQ N3PG NK46: rule C30).
        bool grid_third = words.size() == 3 && grid_value(words[2].substr(0, 4)).has_value();
        bool call_third =
            words.size() >= 3 && !report_third && !grid_third &&
            (is_bracketed(words[2]) || words[2].find('/') != std::string::npos ||
             is_standard_call(words[2]) ||
             (outside_free_text(words[2][0]) && standard_call_field(words[2], false, scratch)));
        if (words.size() >= 3 && (!call_second || call_third)) {
            const std::string& what = words[1];
            // After CQ and its modifier comes a plain standard call; with a
            // report or grid after it, the call may be compound.
            if (words.size() == 3 && has_inner_slash(words[2]) && !report_third && !grid_third)
                return std::nullopt;
            // A call in brackets after them makes a standard message when a
            // word follows it and the call is one msk144code hashes there
            // ("CQ DX <K1ABC/P> FN42"; "CQ DX <K1ABC> FN42" is free text).
            // After a slash modifier (a short prefix before it too: "CQ
            // MF/K1ABC <K1ABC/R> R FN42") none either, but a roundup
            // msk144code cannot fill (rule U1).
            HashedCall hashed = hashed_call(words[2]);
            bool hashed_third = is_bracketed(words[2]) && hashed.closed;
            if ((hashed_third && (words.size() < 4 || !slash_modifier_part(what).empty())) ||
                is_slash_modifier_before_hashed_call(words))
                return std::nullopt;
            // After a modifier with a '/' in it, a bracket left open and R
            // make no standard message: after a slash modifier of a standard
            // call a roundup msk144code cannot fill (rule U1: "CQ /K1A <K1A R
            // FN42", "CQ MF/K1ABC <K1A R FN42"), else free text ("CQ /AB <K1A
            // R FN42", "CQ MF/K1AB <K1A R FN42").
            bool r_after_slashed_modifier =
                words.size() == 5 && what.find('/') != std::string::npos && words[3] == "R";
            if (r_after_slashed_modifier && is_bracketed(words[2]) && !hashed.closed)
                return packing_outcome(PackOutcome::declined, rule_cq_modifier_hashed_call);
            // So too, with a '/' in the modifier, an R and a word after a
            // call in closed brackets ("CQ MF/K1AB <K1ABC/P> R FN42").
            if (hashed_third && (r_after_slashed_modifier ||
                                 !is_bracket_hashable_after_cq_modifier(words[2])))
                return packing_outcome(PackOutcome::declined, rule_cq_modifier_hashed_call);
            if (hashed_third)
                packed.rule = is_glued_call_after_bare_prefix(words[2])
                                  ? rule_cq_modifier_glued_call
                                  : rule_cq_modifier_hashed_call;
            // The modifier is no call: the one after it may be compound.
            strip_compound = true;
            if (is_odd_number_modifier(what)) {
                // "+340" is 34, "-340" -34, below the CQ numbers; where the
                // reading fails msk144code stops once the rest of the
                // message is a standard one.
                ModifierNumber number = list_directed_number(what.substr(0, 3));
                modifier_stops = number.stops;
                modifier_unread = number.unread;
                int64_t c28 = static_cast<int64_t>(c28_cq_number) + number.value;
                first.c28 = static_cast<uint32_t>(c28 & ((1 << 28) - 1));
                packed.rule = rule_cq_sign_modifier;
            } else {
                // "/K1A", or after a short prefix "A/K1AB" from its '/' on
                // (rule C73).
                std::string slash_part = slash_modifier_part(what);
                std::optional<CallField> slashed =
                    slash_part.empty() ? std::nullopt
                                       : slash_modifier_field(slash_part, packed.known);
                first = slashed ? *slashed : cq_modifier_field(what, packed.known);
                if (slashed)
                    packed.rule = slash_part == what ? rule_slash_modifier
                                                     : rule_prefixed_slash_modifier;
            }
            at = 2;
        }
    } else if (words.size() >= 2 && words[0].rfind("CQ_", 0) == 0) {
        // "CQ_" and a modifier as one word is that CQ token (rule C11).
        first = cq_modifier_field(words[0].substr(3), packed.known);
        packed.rule = rule_cq_underscore;
        at = 1;
    } else {
        if (words.empty())
            return std::nullopt;
        const char* no_call = nullptr;
        std::optional<CallField> call =
            standard_call_field(words[0], strip_compound, packed.known, &no_call);
        if (!call)
            return no_call ? std::optional(packing_outcome(PackOutcome::declined, no_call))
                           : std::nullopt;
        first = *call;
        if (char suffix = suffix_after_brackets(words[0], packed.rule))
            first.suffix = suffix;
        at = 1;
    }
    if (at >= words.size())
        return std::nullopt;
    // In a message of two words the second call takes no suffix. In a
    // bracketed call msk144code looks for its '/' in the word's first 13
    // characters alone, so a call of 11 in brackets keeps its hash whatever
    // is glued after the '>' (rule C90: "<ABC> <ABCDEFGHIJK>/P" is "<ABC>
    // <ABCDEFGHIJK>", "<ABC> <ABCDEFGHIJ>/P" no standard message).
    bool slash_unread = false;
    if (words.size() == 2 && has_inner_slash(words[1])) {
        if (!is_bracketed(words[1]) || has_inner_slash(words[1].substr(0, 13)))
            return std::nullopt;
        slash_unread = true;
    }
    const char* no_call = nullptr;
    std::optional<CallField> found =
        standard_call_field(words[at], strip_compound, packed.known, &no_call);
    if (!found)
        return no_call ? std::optional(packing_outcome(PackOutcome::declined, no_call))
                       : std::nullopt;
    CallField second = *found;
    if (char suffix = suffix_after_brackets(words[at], packed.rule))
        second.suffix = suffix;
    if (slash_unread)
        packed.rule = rule_second_slash_unread;
    ++at;
    bool r = false;
    uint32_t g15 = g15_none;
    std::size_t rest = words.size() - at;
    // A /R on one call and a /P on the other: with a word after them both
    // calls are /P (rule C40); without one the message is no standard one.
    bool mixed = first.suffix && second.suffix && first.suffix != second.suffix;
    if (mixed && rest == 0)
        return std::nullopt;
    if (mixed) {
        first.suffix = second.suffix = 'P';
        packed.rule = rule_mixed_suffixes;
    }
    char suffix = first.suffix ? first.suffix : second.suffix;

    // A lone R takes a grid after it, or a word that starts with one (the
    // last word's field reads its grid); before anything else it is dropped.
    if (rest == 2 && words[at] == "R") {
        r = grid_value(words[at + 1].substr(0, 4)).has_value();
        if (!r)
            packed.rule = rule_lone_r_dropped;
        ++at;
        --rest;
    }
    if (rest == 1) {
        std::optional<LastWord> last = last_word_field(words[at], r);
        if (!last)
            return std::nullopt;
        if (last->stops)
            return packing_outcome(PackOutcome::stopped, rule_report_beyond_field);
        g15 = last->g15;
        r = r || last->r;
        if (last->rule && !packed.rule)
            packed.rule = last->rule;
    } else if (rest > 1) {
        return std::nullopt;
    }
    if (r && (g15 == g15_rrr || g15 == g15_73 || g15 == g15_none))
        r = false;
    if (modifier_stops)
        return packing_outcome(PackOutcome::stopped, rule_cq_sign_modifier);
    if (modifier_unread)
        return packing_outcome(PackOutcome::undefined, rule_modifier_unread);
    if (!packed.rule)
        packed.rule = first.rule ? first.rule : second.rule;
    put_field(packed.bits, standard::first_call, first.c28);
    put_field(packed.bits, standard::first_suffix, first.suffix ? 1 : 0);
    put_field(packed.bits, standard::second_call, second.c28);
    put_field(packed.bits, standard::second_suffix, second.suffix ? 1 : 0);
    put_field(packed.bits, standard::r, r ? 1 : 0);
    put_field(packed.bits, standard::g15, g15 & 0x7fff);
    put_field(packed.bits, field_i3, suffix == 'P' ? 2 : 1);
    return packed;
}

std::string unpack_standard(const PayloadBits& bits, const KnownCalls& known)
{
    uint32_t i3 = static_cast<uint32_t>(get_field(bits, field_i3));
    const char* suffix = i3 == 2 ? "/P" : "/R";
    // A /R or /P shows after a standard call only (rule C18: "<K1ABC>/P A0A").
    uint32_t first_c28 = static_cast<uint32_t>(get_field(bits, standard::first_call));
    uint32_t second_c28 = static_cast<uint32_t>(get_field(bits, standard::second_call));
    std::string first = call28_text(first_c28, known);
    // (and after a CQ modifier the listing cannot read, rule C45)
    if (get_field(bits, standard::first_suffix) &&
        (first_c28 >= c28_standard_first || first == unreadable_call))
        first += suffix;
    std::string second = call28_text(second_c28, known);
    if (get_field(bits, standard::second_suffix) && second_c28 >= c28_standard_first)
        second += suffix;
    bool r = get_field(bits, standard::r) != 0;
    uint32_t g15 = static_cast<uint32_t>(get_field(bits, standard::g15));
    std::string text = first + " " + second;
    if (g15 < 32400) {
        text += r ? " R " : " ";
        text += grid_text(g15);
    } else if (g15 == 32402) {
        text += " RRR";
    } else if (g15 == 32404) {
        text += " 73";
    } else if (g15 > 32404) {
        char report[16];
        int value = g15 >= 32486 ? static_cast<int>(g15) - 32536 : static_cast<int>(g15) - 32435;
        // Three digits leave no room for the sign (rule C25: "K1A W9X +201"
        // shows "100").
        std::snprintf(report, sizeof report, value >= 100 ? "%d" : "%+03d", value);
        text += r ? " R" : " ";
        text += report;
    }
    return text;
}
