#include "call_field.h"

#include <cstdio>

#include "payload.h"
#include "rules.h"

void remember_if_nameable(KnownCalls& known, const std::string& call)
{
    std::string name = call.substr(0, call.find('>'));
    if (!name.empty())
        remember_call(known, name);
}

bool passes_standard_test(const std::string& call)
{
    if (is_standard_call(call))
        return true;
    // Measured: "K1ABC #A1BC" and "K1ABC /A1BC" are standard messages,
    // "K1ABC .A1BC" is free text.
    bool odd_first = !call.empty() && (call[0] == '/' || outside_free_text(call[0]));
    if (!odd_first || call.size() < 2 || !is_letter(call[1]))
        return false;
    std::string with_letter_first = call;
    with_letter_first[0] = 'A';
    return is_standard_call(with_letter_first);
}

namespace {

bool is_slash_second_call(const std::string& call)
{
    // As a character outside the free-text alphabet would stand there.
    return call.size() > 2 && call[1] == '/' &&
           is_standard_call(call.substr(0, 1) + "'" + call.substr(2));
}

}  // namespace

bool is_slash_second_after_prefix(const std::string& word, const std::string& call)
{
    bool prefix_dropped =
        call.size() < word.size() &&
        word.compare(word.size() - call.size() - 1, std::string::npos, "/" + call) == 0;
    return prefix_dropped && is_slash_second_call(call);
}

std::string without_compound_part(const std::string& call)
{
    auto [split, before, after] = split_compound(call);
    if (!split)
        return call;
    // A lone '/' after a call of six characters is dropped.
    if (after.empty() && before.size() == 6 && is_standard_call(before))
        return before;
    if (before.empty() || after.empty() || after == "R" || after == "P")
        return call;
    // A prefix or suffix with a '+', '-', '.' or '?' in it makes no compound
    // call (measured: "K1A +/W9X", "+/W9X K1A", "K1A W9X/+" are free text).
    if (holds_sign(call))
        return call;
    // Of the two parts the longer is the call, the second of two as long,
    // in a word of 11 characters at most (rules C8 and C17: "ABCDE/K1ABC" is
    // K1ABC, "ABCDE/K1AB", "K1AB/ABCD" and "ABCDE/KA1ABC" make no compound
    // call).
    if (call.size() > 11)
        return call;
    if (before.size() <= after.size())
        return passes_standard_test(after) || is_slash_second_call(after) ? after : call;
    return is_standard_call(before) ? before : call;
}

// The shape msk144code reads here: the digit second or third, a letter
// before it, no digit and at most three letters after it. Any other
// character counts -1 in its place ("2J2M/P" is 2J2LZP, "K'1AB" JZ1AB), and
// the call is cut to six characters once aligned. The number may fall below
// the standard calls' (then it prints as <...>), down to 0 at the least.
std::optional<uint32_t> standard_field_c28(const std::string& call)
{
    std::size_t digit = 0;
    if (call.size() >= 3 && is_digit(call[2]))
        digit = 2;
    else if (call.size() >= 2 && is_digit(call[1]))
        digit = 1;
    else
        return std::nullopt;
    bool letter_before = false;
    for (std::size_t i = 0; i < digit; ++i)
        letter_before = letter_before || is_letter(call[i]);
    int letters_after = 0;
    for (std::size_t i = digit + 1; i < call.size(); ++i) {
        if (is_digit(call[i]))
            return std::nullopt;
        letters_after += is_letter(call[i]) ? 1 : 0;
    }
    if (!letter_before || letters_after > 3)
        return std::nullopt;
    std::string six = digit == 2 ? call : " " + call;
    six.resize(6, ' ');
    // The places: a blank, then digits, then letters, as each place allows.
    auto place = [](char c, bool blank, bool digits) -> int64_t {
        int64_t first = blank ? 1 : 0;
        if (c == ' ' && blank)
            return 0;
        if (is_digit(c) && digits)
            return first + (c - '0');
        if (is_letter(c))
            return first + (digits ? 10 : 0) + (c - 'A');
        return -1;
    };
    int64_t n = place(six[0], true, true);
    n = n * 36 + place(six[1], false, true);
    n = n * 10 + (six[2] - '0');
    for (int i = 3; i < 6; ++i)
        n = n * 27 + place(six[i], true, false);
    int64_t c28 = static_cast<int64_t>(c28_standard_first) + n;
    return c28 < 0 ? 0u : static_cast<uint32_t>(c28);
}

bool is_hashable_after_cq_modifier(const std::string& call, bool closed)
{
    auto [split, before, after] = split_compound(call);
    // A '+', '-', '.' or '?' makes no compound call ("CQ DX <K1A/?" is free text).
    if (!split || holds_sign(call))
        return false;
    // Cut before its '>', a prefix shorter than the standard call after it
    // ("CQ DX <AB/K1A"; not "CQ DX <ABCD/K1AB" nor "CQ DX <AB/K1ABC>").
    // The call may start with a '/' or another character outside the
    // alphabet ("CQ DX <AB/'K1AB", "CQ DX <AB//K1A").
    bool odd_first = !after.empty() && (after[0] == '/' || outside_free_text(after[0]));
    if (!closed && before.size() < after.size() &&
        (is_standard_call(after) || (odd_first && passes_standard_test(after))))
        return true;
    return is_suffixed_after_cq_modifier(call, closed);
}

bool is_bracket_hashable_after_cq_modifier(const std::string& word)
{
    HashedCall hashed = hashed_call(word);
    if (hashed.closed && is_glued_call_after_bare_prefix(word))
        return true;
    // A sign anywhere in a closed one, its last character too, makes none
    // (rule C43: "<K1ABC/P>?").
    if (hashed.closed)
        return !holds_sign(word) && is_hashable_after_cq_modifier(bracket_inner(word), true);
    return is_hashable_after_cq_modifier(hashed.call, false);
}

bool is_glued_call_after_bare_prefix(const std::string& word)
{
    HashedCall hashed = hashed_call(word);
    std::size_t close = word.find('>');
    if (!hashed.closed || close == std::string::npos || hashed.call.empty() ||
        hashed.call.back() != '/')
        return false;
    std::string prefix = hashed.call.substr(0, hashed.call.size() - 1);
    std::string glued = word.substr(close + 1);
    // Any character but a '/' or a sign counts in the prefix ("<<AB/>K1AB",
    // "<A,/>K1AB"; not "<A?/>K1AB").
    if (prefix.find('/') != std::string::npos || holds_sign(prefix))
        return false;
    return word.size() <= 11 && prefix.size() <= glued.size() && is_digit_second_call(glued);
}

bool is_digit_second_call(const std::string& call)
{
    std::string base = call;
    if (!base.empty() && base[0] == 'Q')
        base[0] = 'A';
    return is_standard_call(base) && is_digit(base[1]) && !is_digit(base[2]);
}

bool is_suffixed_after_cq_modifier(const std::string& call, bool closed)
{
    auto [split, before, after] = split_compound(call);
    if (!split || holds_sign(call))
        return false;
    // A standard call with its digit second, a Q first among them ("CQ O
    // <Q1AB/P"; not so after a '/', "CQ O <P/Q1ABC"), and a suffix of up to
    // three characters, shorter than the call; cut before its '>', one more
    // ("CQ DX <K1ABC/PQRS"). A lone '/' after it counts after three to five
    // characters, cut before its '>' after five alone.
    std::string base = before;
    if (!base.empty() && base[0] == 'Q')
        base[0] = 'A';
    if (!is_standard_call(base) || is_digit(before[2]))
        return false;
    if (after.empty())
        return closed || before.size() == 5;
    std::size_t judged = closed ? after.size() : after.size() - 1;
    return judged <= 3 && judged < before.size();
}

std::string slash_modifier_part(const std::string& modifier)
{
    if (!modifier.empty() && modifier[0] == '/')
        return modifier;
    std::size_t slash = modifier.find('/');
    // A '+', '-', '.' or '?' before the '/' makes it none.
    if (slash == std::string::npos || slash == 0 || modifier.size() > 8 ||
        modifier.size() - slash - 1 < slash + 3 || holds_sign(modifier.substr(0, slash)))
        return {};
    return modifier.substr(slash);
}

bool is_slash_modifier_before_hashed_call(const std::vector<std::string>& words)
{
    if ((words.size() != 3 && words.size() != 4) || words[0] != "CQ" || words[1].size() < 2 ||
        words[1].find('/') == std::string::npos || !is_bracketed(words[2]))
        return false;
    HashedCall hashed = hashed_call(words[2]);
    if (hashed.closed)
        return is_bracket_hashable_after_cq_modifier(words[2]);
    return is_digit_second_call(hashed.call) ||
           is_hashable_after_cq_modifier(hashed.call, false);
}

namespace {

// A prefix of two characters or more that starts with a character outside
// the free-text alphabet, with no sign, before a '/' and a standard call no
// shorter than it, in a word of 11 characters at most (">O8/K1ABC",
// "]AB/KA1ABC"; not ">O8AB/KA1ABC", ">O8A/K1A", ">O./K1ABC").
bool is_odd_prefix_before_call(const std::string& word)
{
    std::size_t slash = word.find('/');
    return !word.empty() && word[0] != '<' && outside_free_text(word[0]) && word.size() <= 11 &&
           slash != std::string::npos && slash >= 2 && word.size() - slash - 1 >= slash &&
           !holds_sign(word.substr(0, slash)) && is_standard_call(word.substr(slash + 1));
}

// A word with a '<' but no '>' msk144code checks as a standard call with the
// '<' as its first character, aligned as it stands: the digit third, one to
// three letters after it. Such a call it sends as the hash 0. It has 11
// characters at most ("<K1ABC/PQRS"; not "<KA1ABC/PQRS").
std::optional<CallField> unclosed_call_field(const std::string& word)
{
    if (word.size() > 11)
        return std::nullopt;
    CallField field;
    field.c28 = c28_token_count;
    std::string call = word;
    // A /R or /P at the end sets the bit, and the part from the first '/' on
    // is dropped, where what follows that '/' is shorter than what comes
    // before it, the '<' counted, as rule C13 has it for a call without
    // brackets: "<K1ABC/P", "<K1ABC//P", "<K1A/X/P", "<K1AB/XY/P" and
    // "<Y7XN/GM/R" set it; "<K1A////P", "<K1A/XY/P", "<K1AB/XYZ/P" and
    // "<AB/K1A/R/P" make no such call, nor does a sign in the part dropped
    // ("<K1A/+/P").
    std::size_t n = call.size();
    std::size_t slash = call.find('/');
    if (char suffix = rover_or_portable(call);
        suffix && n - slash - 1 < slash && !holds_sign(call.substr(slash))) {
        field.suffix = suffix;
        call.resize(slash);
    }
    // A compound call with a standard part passes too, the longer part the
    // call as without_compound_part takes it.
    if (auto [split, before, after] = split_compound(call); split) {
        // A lone '/' after six characters, the '<' among them, is dropped.
        if (after.empty())
            return before.size() == 6 && passes_standard_test(before) ? std::optional(field)
                                                                      : std::nullopt;
        // The call may start with another bracket ("<AB/<K1A") or another
        // character outside the alphabet ("<AB/'K1AB"), or with a '/' before
        // a call with its digit second, a Q first too ("<AB//K1AB",
        // "<A//Q1AB"; "<A//KA1AB" is no such call). A sign in the prefix
        // makes none ("<L?/X1R", "<E+I3/F3DZV").
        if (before.size() <= after.size()) {
            if (holds_sign(before))
                return std::nullopt;
            bool standard = is_standard_call(after) || is_slash_second_call(after) ||
                            (outside_free_text(after[0]) && passes_standard_test(after)) ||
                            (after[0] == '/' && is_digit_second_call(after.substr(1)));
            return standard ? std::optional(field) : std::nullopt;
        }
        // Not a suffix with a sign ("<K1A/?").
        return passes_standard_test(before) && !holds_sign(after) ? std::optional(field)
                                                                  : std::nullopt;
    }
    if (!passes_standard_test(call))
        return std::nullopt;
    return field;
}

// The same, with the rule that names it.
std::optional<CallField> open_bracket_field(const std::string& word)
{
    std::optional<CallField> field = unclosed_call_field(word);
    if (field)
        field->rule = rule_open_bracket_hash_zero;
    return field;
}

// A word that starts with '/' (or another character outside the free-text
// alphabet) msk144code packs as a standard call of its first six
// characters, that character counting as -1 in the first place: the
// number lands among the hashes or the tokens (printed "<...>").
std::optional<CallField> slash_call_field(const std::string& word)
{
    // Seven characters only after a '/' (measured: "/K4XRU( W9X" packs,
    // "[K4XRU( W9X" is free text).
    std::size_t longest = word[0] == '/' ? 7 : 6;
    if (word.size() < 4 || word.size() > longest || !is_digit(word[2]) || !is_letter(word[1]))
        return std::nullopt;
    // A '+', '-', '.' or '?' anywhere makes it no call ("K1A /D1BIW." is free
    // text, "K1A /D1BIW(" packs).
    if (holds_sign(word))
        return std::nullopt;
    int64_t n = -1;
    n = n * 36 + (is_digit(word[1]) ? word[1] - '0' : word[1] - 'A' + 10);
    n = n * 10 + (word[2] - '0');
    for (std::size_t i = 3; i < 6; ++i) {
        char c = i < word.size() ? word[i] : ' ';
        if (c != ' ' && !is_letter(c))
            return std::nullopt;
        n = n * 27 + (c == ' ' ? 0 : c - 'A' + 1);
    }
    int64_t c28 = static_cast<int64_t>(c28_standard_first) + n;
    CallField field;
    field.c28 = c28 < 0 ? 0 : static_cast<uint32_t>(c28);
    return field;
}

}  // namespace

std::optional<CallField> standard_call_field(const std::string& word, bool strip_compound,
                                             KnownCalls& known, const char** no_call_rule)
{
    auto no_call = [no_call_rule](const char* rule) -> std::optional<CallField> {
        if (no_call_rule)
            *no_call_rule = rule;
        return std::nullopt;
    };
    CallField field;
    // Any character outside the free-text alphabet counts as the '/' does;
    // before a '/' it is a prefix like any other (rule C20: ",/K1A" is K1A).
    bool odd_prefix = word.size() > 2 && word[1] == '/' && word[0] != '/';
    // So is a longer prefix that starts with such a character (rule C20).
    if (strip_compound && is_odd_prefix_before_call(word)) {
        std::optional<CallField> call = standard_call_field(word.substr(word.find('/') + 1),
                                                            strip_compound, known, no_call_rule);
        if (call)
            call->rule = rule_odd_prefix;
        return call;
    }
    if (!word.empty() && word[0] != '<' && !odd_prefix &&
        (word[0] == '/' || outside_free_text(word[0]))) {
        // Such a call may have a suffix after a '/' of its own: /R or /P
        // counts (the last of two), anything else is dropped (rule C21:
        // "]K1AB/ABC" is the call "]K1AB").
        std::size_t slash = word[0] == '/' ? std::string::npos : word.find('/', 4);
        // msk144code keeps such a call among those it can name by their hash:
        // a hashed call of the same hash then shows as this one (rule C21).
        if (word[0] != '/')
            remember_if_nameable(known, word.substr(0, slash));
        if (slash == std::string::npos) {
            std::optional<CallField> odd = slash_call_field(word);
            if (odd)
                odd->rule = rule_odd_first_character;
            else if (holds_sign(word))
                return no_call(rule_odd_first_character);
            return odd;
        }
        std::string rest = word.substr(slash + 1);
        // A lone '/' after six characters is dropped (rule C49: "]K1ABC/").
        if (rest.empty() && slash == 6) {
            std::optional<CallField> odd = slash_call_field(word.substr(0, slash));
            if (odd)
                odd->rule = rule_lone_slash_dropped;
            return odd;
        }
        // The suffix is shorter than the call before it, and of four
        // characters at most ("]K1A/ABCD" and "]K1ABC/ABCDE" make free text),
        // with no '+', '-', '.' or '?' ("^K1AB/" and "%K1AB/+" make free
        // text). It is dropped, and a /R or /P that ends the word counts
        // ("]K1AB/R//P" and "]K1AB/XY/P" are /P).
        if (rest.size() >= slash || rest.size() > 4)
            return no_call(rule_odd_call_suffix);
        if (rest.empty() || holds_sign(rest))
            return std::nullopt;
        std::optional<CallField> head = slash_call_field(word.substr(0, slash));
        if (head) {
            head->rule = rule_odd_call_suffix;
            head->suffix = rover_or_portable(word);
        }
        return head;
    }
    if (is_bracketed(word)) {
        HashedCall hashed = hashed_call(word);
        if (!hashed.closed)
            return open_bracket_field(word);
        // A call of more than 11 characters it takes for no call of a
        // standard message ("A1B <<ABCDEFGHIJK> 73": rule C41).
        if (hashed.call.size() > 11)
            return no_call(rule_long_call_cut);
        // A call of fewer than three characters msk144code hashes only with
        // a call glued after its '>' ("<A/>K1AB"); a receiver never knows it.
        if (!hashed.usable && !is_glued_call_after_bare_prefix(word))
            return std::nullopt;
        field.c28 = c28_token_count + call_hash(hashed.call, 22);
        if (hashed.usable)
            remember_call(known, hashed.call);
        else
            field.rule = rule_short_call_glued;
        return field;
    }
    std::string call = strip_compound ? without_compound_part(word) : word;
    // A prefix or suffix of four characters or more dropped: the longer part
    // is the call (rules C8 and C17).
    if (call.size() + 5 <= word.size())
        field.rule =
            word.compare(0, call.size(), call) == 0 ? rule_suffix_of_four : rule_prefix_of_four;
    if (odd_prefix && outside_free_text(word[0]))
        field.rule = rule_odd_prefix;
    // A suffix dropped, and the word ends in /R or /P: that /R or /P counts,
    // whatever the suffix before it (rule C13: "K1ABC/R/P", "K1ABC//R/P" and
    // "K1ABC/X/P" are K1ABC/P).
    bool suffix_dropped = call != word && word.compare(0, call.size() + 1, call + "/") == 0;
    char last_suffix = suffix_dropped ? rover_or_portable(word) : 0;
    if (last_suffix)
        field.rule = rule_two_suffixes;
    // Where no compound part is dropped (beside a hashed call), two suffixes
    // /R and /P in any order after a call of four or more: the last one
    // counts; so does one after a lone '/' ("K1ABC//P").
    std::size_t n = word.size();
    if (!last_suffix && n > 7 && word.compare(n - 3, 2, "//") == 0 &&
        (word.back() == 'R' || word.back() == 'P')) {
        call = word.substr(0, n - 3) + word.substr(n - 2);
        field.rule = rule_two_suffixes;
    }
    if (!last_suffix && n > 7 && word[n - 4] == '/' && word[n - 2] == '/' &&
        (word[n - 3] == 'R' || word[n - 3] == 'P') && (word.back() == 'R' || word.back() == 'P')) {
        call = word.substr(0, n - 4) + word.substr(n - 2);
        field.rule = rule_two_suffixes;
    }
    bool slash_second = is_slash_second_after_prefix(word, call);
    // A prefix may leave a call starting with '/' (16//W4M) or another
    // character outside the alphabet, or a bracket left open (PJ4/<K1A).
    if (call != word && call[0] == '<' && call.find('>') == std::string::npos)
        return open_bracket_field(call);
    if (call != word && (call[0] == '/' || outside_free_text(call[0]))) {
        std::optional<CallField> odd = slash_call_field(call);
        if (odd)
            odd->rule = field.rule ? field.rule : rule_odd_first_character;
        return odd;
    }
    // A lone '/' after a call of six is dropped (rule C49: "KA1ABC/ W9X").
    if (!field.rule && call.size() + 1 == word.size() && word.back() == '/')
        field.rule = rule_lone_slash_dropped;
    if (slash_second && !field.rule)
        field.rule = rule_slash_second_call;
    if (char suffix = rover_or_portable(call)) {
        field.suffix = suffix;
        call.resize(call.size() - 2);
    }
    if (last_suffix)
        field.suffix = last_suffix;
    // A character outside the alphabet second, after a letter, counts -1
    // (rule C48: "K'1AB" is JZ1AB).
    if (!field.rule && call.size() > 2 && is_letter(call[0]) && outside_free_text(call[1]))
        field.rule = rule_odd_second_character;
    if (!is_standard_call(call) && !slash_second) {
        // A compound call whose standard part the lengths of its parts leave
        // out (rules C8 and C17: "ABCDE/K1AB", "JA1Z/QRPP").
        auto [split, before, after] = split_compound(word);
        if (strip_compound && call == word && split && !holds_sign(word)) {
            if (is_standard_call(after))
                return no_call(rule_prefix_of_four);
            if (is_standard_call(before))
                return no_call(rule_suffix_of_four);
        }
        return std::nullopt;
    }
    field.c28 = c28_standard_first + standard_call_number(call);
    return field;
}

namespace {

}  // namespace

namespace {

// A call with a '/' that msk144code sends in a contest exchange as the 22-bit
// hash of the whole call (measured: K1ABC/R, PJ4/K1ABC, K1ABC/7, KH1/KH7Z,
// K1ABC/R/P): 11 characters at most, no '+', '-', '.' or '?', and a standard
// call once its /R or /P, or its prefix or suffix, is taken away.
bool is_hashed_in_contest(const std::string& word)
{
    if (word.size() > 11 || holds_sign(word) || word.find('/') == std::string::npos)
        return false;
    if (rover_or_portable(word) && is_standard_call(word.substr(0, word.size() - 2)))
        return true;
    // So does a prefix of five before a standard call of five or six
    // (measured: "ABCDE/K1ABC"; not "ABCDE/K1AB").
    auto [split, before, after] = split_compound(word);
    if (before.size() == 5 && after.size() >= 5 && is_standard_call(after))
        return true;
    // A suffix of five characters or more makes none (measured: "K1ABC/1234"
    // is hashed, "K1ABC/ABCDE" and "VP2E/L6ANDB" are free text).
    std::string base = without_compound_part(word);
    bool suffix_dropped = word.compare(0, base.size() + 1, base + "/") == 0;
    if (suffix_dropped && word.size() - base.size() - 1 > 4)
        return false;
    return base != word && is_standard_call(base);
}

}  // namespace

std::optional<ContestCalls> contest_calls(const std::string& first, const std::string& second)
{
    ContestCalls calls;
    CallField* fields[2] = {&calls.first, &calls.second};
    for (int i = 0; i < 2; ++i) {
        const std::string& word = i == 0 ? first : second;
        // A bracket left open around a call msk144code takes so in a
        // standard message is the hash 0 here too (rule C50: "<K1AB W9XYZ
        // 6A WI" is "<...> W9XYZ 6A WI").
        if (is_bracketed(word) && !hashed_call(word).closed) {
            std::optional<CallField> open = open_bracket_field(word);
            if (!open)
                return std::nullopt;
            fields[i]->c28 = open->c28;
            fields[i]->rule = open->rule;
            continue;
        }
        // A prefix and its '/' in closed brackets with a call glued after
        // the '>' is hashed as in a standard message (rule C84: "<AB/>K1AB
        // W9XYZ 6A WI" is "<AB/> W9XYZ 6A WI", "<A/>K1AB" the unnamed hash).
        if (is_glued_call_after_bare_prefix(word)) {
            HashedCall hashed = hashed_call(word);
            fields[i]->c28 = c28_token_count + call_hash(hashed.call, 22);
            fields[i]->rule = rule_contest_glued_call;
            if (hashed.usable)
                remember_call(calls.known, hashed.call);
            continue;
        }
        if (is_bracketed(word)) {
            // In brackets only a call with its digit second (the '<' counting
            // as the prefix's first character) and a suffix of up to three
            // characters, shorter than the call, or a lone '/', after it
            // (rule C65: "<K1ABC/R>", "<K1ABC/EFG>", "<K1ABC/>"; not
            // "<K1ABC>", "<K1ABC/ABCD>", "<K1A/EFG>", "<PJ4/K1ABC>",
            // "<S17B/R>"). The suffix is judged without the word's last
            // character, so that what is glued after the '>' counts
            // ("<K1ABC/R>AB" passes, "<K1ABC/R>ABC" does not).
            HashedCall hashed = hashed_call(word);
            std::size_t slash = hashed.call.find('/');
            std::string base = hashed.call.substr(0, slash);
            // A sign anywhere in the word, its last character too, makes
            // none ("<K1ABC/R>?").
            if (!hashed.closed || slash == std::string::npos || !passes_standard_test("<" + base) ||
                holds_sign(word))
                return std::nullopt;
            std::size_t judged = bracket_inner(word).size() - slash - 1;
            if (judged > 3 || judged >= base.size())
                return std::nullopt;
            fields[i]->c28 = c28_token_count + call_hash(hashed.call, 22);
            fields[i]->rule = rule_contest_call_in_brackets;
            remember_call(calls.known, hashed.call);
            continue;
        }
        bool odd_first = word[0] == '/' || (outside_free_text(word[0]) && word[1] != '/');
        // A '/' and six characters shaped as a standard call reads: hashed
        // whole (rule C53: "/H7INDN W9X 6A WI" is </H7INDN>; "/H7IND" is a
        // number, <...>; a longer word makes free text).
        KnownCalls scratch;
        if (word[0] == '/' && word.size() == 7 && standard_call_field(word, false, scratch)) {
            fields[i]->c28 = c28_token_count + call_hash(word, 22);
            fields[i]->rule = rule_contest_slash_call_hashed;
            remember_if_nameable(calls.known, word);
            continue;
        }
        if (!odd_first && is_hashed_in_contest(word)) {
            // Where the '/' falls within the six characters of the aligned
            // call, msk144code reads it as a standard call, the '/' counting
            // -1 (rule C64: "YL9GQ/R" is YL9GPZ, "K1ABC/#" K1ABC); else the
            // hash.
            if (std::optional<uint32_t> c28 = standard_field_c28(word)) {
                fields[i]->c28 = *c28;
                fields[i]->rule = rule_contest_call_slash_in_six;
                continue;
            }
            fields[i]->c28 = c28_token_count + call_hash(word, 22);
            remember_if_nameable(calls.known, word);
            continue;
        }
        // A call that starts with a character outside the alphabet, with a
        // suffix that a standard message takes (rule C21), msk144code reads
        // here as the whole word: a standard call, that character and the
        // '/' counting -1, where the '/' falls within the six characters
        // (rule C64: "]K1A/AB", "]K1A/R/P"), else its hash ("<]K1AB/AB>").
        // Such a call after a longer prefix of that kind is hashed whole
        // (rule C20: "]AB/K1ABC W9XYZ 6A WI" is "<]AB/K1ABC> W9XYZ 6A WI",
        // ">O8/K1ABC" the unnamed hash, its name cut at the '>').
        if (is_odd_prefix_before_call(word)) {
            fields[i]->c28 = c28_token_count + call_hash(word, 22);
            fields[i]->rule = rule_odd_prefix;
            remember_if_nameable(calls.known, word);
            continue;
        }
        if (odd_first && word[0] != '/' && word.find('/') != std::string::npos) {
            if (!standard_call_field(word, false, scratch))
                return std::nullopt;
            if (std::optional<uint32_t> c28 = standard_field_c28(word)) {
                fields[i]->c28 = *c28;
                fields[i]->rule = rule_contest_call_slash_in_six;
                continue;
            }
            fields[i]->c28 = c28_token_count + call_hash(word, 22);
            fields[i]->rule = rule_odd_call_suffix;
            remember_if_nameable(calls.known, word);
            continue;
        }
        std::optional<CallField> field = standard_call_field(word, false, calls.known);
        if (field && !field->suffix) {
            *fields[i] = *field;
        } else if (field) {
            calls.unmeasured = true;
        } else {
            return std::nullopt;
        }
    }
    return calls;
}

std::string call28_text(uint32_t c28, const KnownCalls& known)
{
    if (c28 == c28_de)
        return "DE";
    if (c28 == c28_qrz)
        return "QRZ";
    if (c28 == c28_cq)
        return "CQ";
    if (c28 < c28_cq_letters) {
        char number[16];
        std::snprintf(number, sizeof number, "%03u", c28 - c28_cq_number);
        return std::string("CQ ") + number;
    }
    if (c28 >= c28_cq_letters + 27 * 27 * 27 * 27 && c28 < c28_token_count)
        return "<...>";  // no token has this number (a lenient number: rules C26, C64)
    if (c28 < c28_token_count) {
        uint32_t n = c28 - c28_cq_letters;
        std::string letters;
        while (n > 0) {
            letters.insert(letters.begin(), " ABCDEFGHIJKLMNOPQRSTUVWXYZ"[n % 27]);
            n /= 27;
        }
        std::string modifier = without_outer_blanks(letters);
        return modifier.find(' ') == std::string::npos ? "CQ " + modifier : unreadable_call;
    }
    if (c28 < c28_standard_first)
        return in_brackets(call_of_hash(known, c28 - c28_token_count, 22));
    std::string call = standard_call_text(c28 - c28_standard_first);
    return call.find(' ') == std::string::npos ? call : unreadable_call;
}
