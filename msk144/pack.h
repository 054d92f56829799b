// Packing: the text of a message becomes its 77 payload bits, in the first
// message type of msk144code's order that takes it.
#pragma once

#include <string>

#include "calls.h"
#include "channel.h"

struct Packed {
    PayloadBits bits{};
    KnownCalls known;  // calls the message gave as hashes
};

// The text msk144code packs: upper case, runs of blanks made one, no blank
// at either end. The result holds at most 13 characters of the input.
std::string normalized_text(const std::string& argument);

// Packs a normalized text (never fails: free text takes what no other type
// takes).
Packed pack_message(const std::string& text);

// The free-text form alone, with characters outside its alphabet as blanks;
// 13 characters at most.
Packed pack_free_text(const std::string& text);
