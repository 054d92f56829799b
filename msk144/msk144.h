// The built-in MSK144 encoder: a message's text becomes the channel symbols
// that msk144code prints for it, with the text that will be sent and the
// message type. Free of operating-system calls.
#pragma once

#include <string>

struct Msk144Encoding {
    // The channel symbols as msk144code's listing prints them under "Channel
    // symbols": '0' and '1', 144 of them for a message it packs, 40 for a
    // short form, 144 '0' for a message it cannot pack.
    std::string symbols;
    std::string sent_text;  // the listing's "Decoded" column, no trailing blanks
    bool changed = false;  // the listing's '*': the text sent is not the text given
    std::string type;  // "i3.n3" as the listing prints it, e.g. "0.0", "1."
    std::string type_name;  // "Free text", "Standard msg", ...
    // msk144code stops with an error before it lists any symbols (its listing
    // has no "Channel symbols" line); symbols is then empty.
    bool no_symbol_lines = false;
    // Not empty when the message cannot be sent: why, in plain words.
    std::string refusal;
    // The named rule that decided the answer where msk144code's behaviour,
    // not the protocol alone, decides it (msk144/rules.cpp); empty otherwise.
    std::string rule;
};

// The argument is what msk144code would receive as its one argument; at most
// its first 13 bytes are read (a leading "$DX" word among them is dropped),
// and a NUL byte ends it.
Msk144Encoding msk144_encode(const std::string& argument);

// The 144 symbols of a payload of 0: a frame that decodes to nothing anyone
// typed, which an encoder's listing must never be taken for.
std::string msk144_empty_frame();
