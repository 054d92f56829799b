// A message and its 77 payload bits, both ways: packing gives the bits of
// the first message type in msk144code's order that takes the text;
// unpacking gives the text back as msk144code's listing shows it. The types
// themselves are in message_types.h.
#pragma once

#include <cstdint>
#include <string>

#include "calls.h"
#include "channel.h"
#include "msk144.h"
#include "rules.h"

// How msk144code ends for a message, besides packing it.
enum class PackOutcome {
    packed,
    stopped,  // it stops with an error before it lists any symbols
    undefined,  // its answer depends on memory it never set (rule names the class)
    // Not this type, where only msk144code's behaviour says so (rule names
    // it): the next type is tried, and free text, if it comes to that,
    // names the rule.
    declined,
};

struct Packed {
    PayloadBits bits{};
    KnownCalls known;  // calls the message gave as hashes
    PackOutcome outcome = PackOutcome::packed;
    const char* rule = nullptr;  // the rule that decided, if any (rules.h)
};

struct Unpacked {
    std::string text;  // no blanks at either end
    std::string type;  // "i3.n3" as the listing prints it: "0.0", "1.", ...
    std::string type_name;  // "Free text", "Standard msg", ...
    // The text is longer than the listing's column and holds its first
    // message_limit characters (rule C37).
    bool cut = false;
};

// The most of a message msk144code reads, and what free text holds.
inline constexpr std::size_t message_limit = msk144_message_limit;
inline constexpr std::size_t free_text_limit = msk144_free_text_limit;

// The text msk144code packs: upper case, runs of blanks made one, no blank
// at either end. The result holds at most message_limit characters of the
// input.
std::string normalized_text(const std::string& argument);

// Packs a normalized text (never fails: free text takes what no other type
// takes).
Packed pack_message(const std::string& text);

// The text of a payload, and its type's number and name.
Unpacked unpack_message(const PayloadBits& bits, const KnownCalls& known);

// The free-text form alone, with characters outside its alphabet as blanks;
// its first free_text_limit characters.
Packed pack_free_text(const std::string& text);
