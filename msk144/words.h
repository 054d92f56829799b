// The words of a message as msk144code reads them: characters, numbers,
// grids, brackets and the parts of a compound call. No call fields here
// (call_field.h), no message types (message_types.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// A 4-character grid, AA00 .. RR99, and its text from the 15-bit value.
std::optional<uint32_t> grid_value(const std::string& word);
std::string grid_text(uint32_t g15);

// "<CALL>", as a hashed call is shown: 13 characters at most.
std::string in_brackets(const std::string& call);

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

// A call split at its first '/': the part before and the part after.
struct CompoundParts {
    bool split = false;  // false: no '/' in it
    std::string before;
    std::string after;
};
CompoundParts split_compound(const std::string& call);
