// The built-in encoder over arbitrary bytes: every argument gives 144
// symbols of 0 and 1 with a known message type, or a result the listing
// check refuses (40 symbols, 144 zeros, '*' symbols, no symbol lines at
// all); and nothing after the 13th byte (or after a NUL) makes a difference.
#include <cstdint>
#include <string>

#include "check.h"
#include "msk144/msk144.h"

namespace {

bool same(const Msk144Encoding& a, const Msk144Encoding& b)
{
    return a.symbols == b.symbols && a.sent_text == b.sent_text && a.changed == b.changed &&
           a.type == b.type && a.type_name == b.type_name && a.no_symbol_lines == b.no_symbol_lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size)
{
    std::string argument(reinterpret_cast<const char*>(bytes), size);
    Msk144Encoding e = msk144_encode(argument);

    bool binary = e.symbols.find_first_not_of("01") == std::string::npos;
    bool sendable = e.symbols.size() == 144 && binary && e.symbols.find('1') != std::string::npos;
    if (sendable) {
        FUZZ_CHECK(!e.type.empty() && !e.type_name.empty());
    } else {
        bool short_form = e.symbols.size() == 40 && binary;
        bool unpackable = e.symbols == std::string(144, '0');
        bool unset = e.symbols == std::string(144, '*');
        bool none = e.no_symbol_lines && e.symbols.empty();
        FUZZ_CHECK(short_form || unpackable || unset || none);
    }
    FUZZ_CHECK(e.sent_text.empty() || e.sent_text.back() != ' ');

    // Only the first 13 bytes, up to a NUL, are read.
    std::size_t read = 0;
    while (read < size && read < 13 && argument[read] != '\0')
        ++read;
    FUZZ_CHECK(same(e, msk144_encode(argument.substr(0, read))));
    if (read == 13)
        FUZZ_CHECK(same(e, msk144_encode(argument.substr(0, read) + " K1ABC W9XYZ FN42")));
    else
        FUZZ_CHECK(
            same(e, msk144_encode(argument.substr(0, read) + std::string(1, '\0') + "K1ABC")));
    return 0;
}
