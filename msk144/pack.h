// Packing: the text of a message becomes its 77 payload bits, in the first
// message type of msk144code's order that takes it.
#pragma once

#include <cstdint>
#include <string>

#include "calls.h"
#include "channel.h"
#include "rules.h"

// How msk144code ends for a message, besides packing it.
enum class PackOutcome {
    packed,
    stopped,  // it stops with an error before it lists any symbols
    undefined,  // its answer depends on memory it never set (rule names the class)
};

struct Packed {
    PayloadBits bits{};
    KnownCalls known;  // calls the message gave as hashes
    PackOutcome outcome = PackOutcome::packed;
    const char* rule = nullptr;  // the rule that decided, if any (rules.h)
};

// The ARRL sections of two and three letters, with their numbers in the
// field-day message (measured: section_table.cpp).
struct Section {
    char name[4];
    uint8_t number;
};
extern const Section sections[];
extern const int section_count;

// The states and provinces of the RTTY roundup exchange, with their numbers
// in its 13-bit field (measured: state_table.cpp).
struct State {
    char name[4];
    uint16_t number;
};
extern const State states[];
extern const int state_count;

// The most of a message msk144code reads (after a first "$DX" word), and
// what free text holds.
inline constexpr std::size_t message_limit = 13;

// The text msk144code packs: upper case, runs of blanks made one, no blank
// at either end. The result holds at most message_limit characters of the
// input.
std::string normalized_text(const std::string& argument);

// Packs a normalized text (never fails: free text takes what no other type
// takes).
Packed pack_message(const std::string& text);

// The free-text form alone, with characters outside its alphabet as blanks;
// 13 characters at most.
Packed pack_free_text(const std::string& text);
