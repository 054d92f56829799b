// The call fields of the packed message, as msk144code reads a call word
// into them and as a field reads back: the 28-bit field of a standard
// message's call (standard, hashed, a token), and the tests msk144code
// makes on the way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "calls.h"
#include "words.h"

// Remembers a call sent as its hash, for the decoded text: as msk144code
// keeps it, up to its first '>', so that it names the call again only where
// the hash of that part is the hash sent (rule C51: "CQ <ABCDE>F K1A" shows
// <CQ_<ABCDE>, "CQ <K0> K1A" <...>).
void remember_if_nameable(KnownCalls& known, const std::string& call);

// msk144code's own test for a standard call, which it uses to choose the
// message type: as is_standard_call, but a character outside the free-text
// alphabet (or a '/') may stand first when a letter follows it.
bool passes_standard_test(const std::string& call);

// After a prefix, a call with a '/' second that msk144code takes as a standard
// call all the same, the '/' counting -1 ("S/J/7QH" is IZ7QH). The call is
// what without_compound_part returned for the word.
bool is_slash_second_after_prefix(const std::string& word, const std::string& call);

// A compound call loses its prefix (PJ4/K1ABC) or its suffix other than /R
// and /P (K1ABC/7) when the rest is a standard call.
std::string without_compound_part(const std::string& call);

// The 28-bit field msk144code fills for a call before a grid and a power,
// and after "CQ /": the standard call's number, read leniently (any other
// character counts -1 in its place); none when the call is not shaped like a
// standard call.
std::optional<uint32_t> standard_field_c28(const std::string& call);

// A compound call in brackets that msk144code sends hashed after "CQ" and a
// modifier (measured, the rule behind it unknown): a standard call with its
// digit second and a short suffix; cut before its '>' (closed false), also a
// standard call after a shorter prefix.
bool is_hashable_after_cq_modifier(const std::string& call, bool closed);
// The same for a word in brackets. A closed one msk144code judges without its
// first and last character, so what follows its '>' counts ("<K1ABC/P>/R"
// passes as K1ABC/P>/, "<W9B/AM>/P" fails as W9B/AM>/).
bool is_bracket_hashable_after_cq_modifier(const std::string& word);
// A prefix (of any characters but a '/' and a sign: letters and digits, a
// second '<', a character outside the alphabet) with its '/' alone in closed
// brackets and a
// standard call with its digit second glued after the '>' ("<AB/>K1AB"):
// msk144code hashes the prefix and its '/' after CQ and a modifier where the
// prefix is no longer than the glued call and the word has 11 characters at
// most ("<ABCD/>K1AB"; not "<ABCD/>K1A", "<ABCD/>K1ABC", "<AB/>KA1AB"). So
// too after no prefix or a short one anywhere a standard message takes a
// call ("W9XYZ <A/>K1AB FN42", "CQ DX </>K1A RR73").
bool is_glued_call_after_bare_prefix(const std::string& word);
// A standard call with its digit second, where msk144code takes a Q first
// too ("Q1ABC"): the call it hashes in a bracket left open after CQ and a
// modifier. Another digit after it makes none ("K31B", "K14AB": rule C82).
bool is_digit_second_call(const std::string& call);
// Of those, the standard calls with a suffix alone.
bool is_suffixed_after_cq_modifier(const std::string& call, bool closed);

// The part of a CQ modifier that msk144code reads as a slash modifier: the
// modifier itself when it starts with '/', else the modifier from its '/'
// on when that '/' comes after one or two characters and three more follow
// it than precede it, in eight at most (rule C73: "A/K1AB" is "/K1AB",
// "MF/HR0QY" "/HR0QY"; "A/K1A", "MF/K1AB", "AB/KA1ABC" none); empty for
// none.
std::string slash_modifier_part(const std::string& modifier);

// "CQ", a modifier with a '/' in it, and a bracket left open around a
// call with its digit second or another that msk144code hashes after a
// modifier (closed, one of those alone), and one word more or none:
// msk144code sends the nonstandard-call form of CQ and a modifier, the word
// dropped (rule C23: "CQ /K1A <K1A" is "CP//K1A <K1A>", so are "CQ /K1A <K1A
// FN42", "CQ /K1A <K1A/P> FN42" and "CQ A/K1AB <K1A").
bool is_slash_modifier_before_hashed_call(const std::vector<std::string>& words);

// One call of a standard message: its 28-bit field, and its /R or /P.
struct CallField {
    uint32_t c28 = 0;
    char suffix = 0;  // 'R', 'P' or 0
    const char* rule = nullptr;  // a compatibility rule that decided it
};

// A call of a standard message (standard, hashed, or with /R or /P); the
// calls it hashes go into known. Where a word is no call by msk144code's
// behaviour alone, no_call_rule (when given) receives the rule.
std::optional<CallField> standard_call_field(const std::string& word, bool strip_compound,
                                             KnownCalls& known,
                                             const char** no_call_rule = nullptr);

// The two calls that open a contest exchange (field day, roundup,
// DXpedition): calls of a standard message, not in
// brackets, or compound calls and calls with /R or /P, sent as their hash.
// unmeasured: a call msk144code takes whose field is not measured (odd
// compound calls): only its failures are reproduced.
struct ContestCalls {
    CallField first;
    CallField second;
    KnownCalls known;  // the calls sent as hashes
    bool unmeasured = false;
};
std::optional<ContestCalls> contest_calls(const std::string& first, const std::string& second);

// A CQ modifier or a standard call with a blank inside (a '.' or '/' packed
// as a blank or as -1 leaves one) msk144code prints as the call "QU1RK"
// (rules C26, C45 and C64: "K1A/P FN42 5", "CQ A/P V51B", "K1A/AB W9XYZ 6A
// WI").
inline constexpr const char* unreadable_call = "QU1RK";

// The text of a 28-bit call field as the listing shows it: a token, a CQ
// with its modifier, a hashed call named from known (or "<...>"), a
// standard call.
std::string call28_text(uint32_t c28, const KnownCalls& known);
