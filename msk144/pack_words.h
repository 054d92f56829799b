// What the packers of the message types share: the words of a message and
// the calls, grids and hashed calls in them, as msk144code reads them; and
// the packers of the types other than free text and telemetry. Used by the
// pack*.cpp files only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pack.h"

bool is_digit(char c);
bool is_letter(char c);

// The words of a normalized text (blanks between them).
std::vector<std::string> words_of(const std::string& text);

// Where msk144code stops reading a number (a report, a serial number): at
// the first '/', ',' or ';', or at the word's end.
std::size_t number_end(const std::string& word);

// True when the word holds a '+', '-', '.' or '?': msk144code takes no such
// word for a compound call or a call after a '/' (measured).
bool holds_sign(const std::string& word);

// 'R' or 'P' when a call ends in /R or /P after at least one character of
// its own; 0 otherwise.
char rover_or_portable(const std::string& call);

// Remembers a call sent as its hash, for the decoded text, unless it holds a
// '>': msk144code does not name such a call again.
void remember_if_nameable(KnownCalls& known, const std::string& call);

// A 4-character grid, AA00 .. RR99.
std::optional<uint32_t> grid_value(const std::string& word);

// A word that starts with '<' stands for a hashed call: the characters after
// it up to the first '>'. msk144code hashes it when it has 3 characters or
// more, and names it again in the decoded text only when the '>' is there.
bool is_bracketed(const std::string& word);

struct HashedCall {
    std::string call;
    bool usable = false;  // 3 characters or more
    bool closed = false;  // a '>' ends it
};

HashedCall hashed_call(const std::string& word);

// The text between the brackets as msk144code judges a bracketed word's
// kind: the word without its first and last character, whether or not the
// last one is the '>'.
std::string bracket_inner(const std::string& word);

// msk144code's own test for a standard call, which it uses to choose the
// message type: as is_standard_call, but a character outside the free-text
// alphabet (or a '/') may stand first when a letter follows it.
bool passes_standard_test(const std::string& call);

// After a prefix, a call with a '/' second that msk144code takes as a standard
// call all the same, the '/' counting -1 ("S/J/7QH" is IZ7QH). The call is
// what without_compound_part returned for the word.
bool is_slash_second_after_prefix(const std::string& word, const std::string& call);

// A call split at its first '/': the part before and the part after.
struct CompoundParts {
    bool split = false;  // false: no '/' in it
    std::string before;
    std::string after;
};
CompoundParts split_compound(const std::string& call);

// A compound call loses its prefix (PJ4/K1ABC) or its suffix other than /R
// and /P (K1ABC/7) when the rest is a standard call.
std::string without_compound_part(const std::string& call);

// The 28-bit field msk144code fills for a call before a grid and a power,
// and after "CQ /": the standard call's number, read leniently (any other
// character counts -1 in its place); none when the call is not shaped like a
// standard call.
std::optional<uint32_t> standard_field_c28(const std::string& call);

// A compound call that msk144code sends hashed after "CQ" and a modifier
// (measured, the rule behind it unknown): a prefix of one or two characters
// before a standard call, six characters or more in all; or a standard call
// with its digit second and a suffix, or a lone '/' after it (in a call cut
// before its '>', closed false, only after five characters).
bool is_hashable_after_cq_modifier(const std::string& call, bool closed);

// "CQ", a modifier that starts with '/', and a bracket left open around a
// call with its digit second: msk144code sends the nonstandard-call form of
// CQ and a modifier (rule C23: "CQ /K1A <K1A" is "CP//K1A <K1A>").
bool is_slash_modifier_before_open_bracket(const std::vector<std::string>& words);

// One call of a standard message: its 28-bit field, and its /R or /P.
struct CallField {
    uint32_t c28 = 0;
    char suffix = 0;  // 'R', 'P' or 0
    const char* rule = nullptr;  // a compatibility rule that decided it
};

// A call of a standard message (standard, hashed, or with /R or /P); the
// calls it hashes go into known.
std::optional<CallField> standard_call_field(const std::string& word, bool strip_compound,
                                             KnownCalls& known);

// A packing with no bits: msk144code stops, or its answer is not defined;
// rule names why.
Packed packing_outcome(PackOutcome outcome, const char* rule);

// The packers, each for the texts of its message type; std::nullopt for
// other texts.
std::optional<Packed> pack_standard(const std::vector<std::string>& words);
std::optional<Packed> pack_nonstandard(const std::vector<std::string>& words);
std::optional<Packed> pack_empty_nonstandard(const std::vector<std::string>& words);
std::optional<Packed> pack_call_grid_power(const std::vector<std::string>& words);
std::optional<Packed> pack_compound_power(const std::vector<std::string>& words);
std::optional<Packed> pack_contest(const std::vector<std::string>& words);
