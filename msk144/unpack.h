// Unpacking: the 77 payload bits become the text they stand for, as
// msk144code shows it in its listing's "Decoded" column, with the message
// type's number and name.
#pragma once

#include <string>

#include "calls.h"
#include "channel.h"

struct Unpacked {
    std::string text;  // no blanks at either end
    std::string type;  // "i3.n3" as the listing prints it: "0.0", "1.", ...
    std::string type_name;  // "Free text", "Standard msg", ...
};

Unpacked unpack_message(const PayloadBits& bits, const KnownCalls& known);
