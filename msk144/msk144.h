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
};

// The argument is what msk144code would receive as its one argument; at most
// its first 13 bytes are read (a leading "$DX" word among them is dropped),
// and a NUL byte ends it.
Msk144Encoding msk144_encode(const std::string& argument);
