// The built-in encoder over arbitrary bytes: every argument gives a valid
// frame with a known message type and never the frame of a payload of 0, or
// a refusal with its reason (and then, if any, a result the listing check
// refuses: a short form, 144 zeros, no symbol lines at all); and
// nothing after the bytes the encoder reads (msk144_message_limit, or up to
// a NUL) makes a difference, unless the message starts with a "$DX" word,
// which is dropped before the cut.
#include <cstdint>
#include <string>

#include "check.h"
#include "msk144/msk144.h"

namespace {

bool same(const Msk144Encoding& a, const Msk144Encoding& b)
{
    return a.symbols == b.symbols && a.sent_text == b.sent_text && a.changed == b.changed &&
           a.type == b.type && a.type_name == b.type_name &&
           a.listed == b.listed && a.refusal == b.refusal && a.rule == b.rule;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size)
{
    std::string argument(reinterpret_cast<const char*>(bytes), size);
    Msk144Encoding e = msk144_encode(argument);

    if (e.refusal.empty()) {
        FUZZ_CHECK(e.listed == Msk144Listed::frame);
        FUZZ_CHECK(e.symbols != msk144_empty_frame());
        FUZZ_CHECK(msk144_read_frame(e.symbols, argument).distance == 0);
        FUZZ_CHECK(!e.type.empty() && !e.type_name.empty());
    } else {
        bool unpackable = e.listed == Msk144Listed::frame && e.symbols == Msk144Symbols{};
        FUZZ_CHECK(e.listed != Msk144Listed::frame || unpackable);
        FUZZ_CHECK(e.listed == Msk144Listed::frame || e.symbols == Msk144Symbols{});
    }
    FUZZ_CHECK(e.sent_text.empty() || e.sent_text.back() != ' ');

    // Only the first msk144_message_limit bytes, up to a NUL, are read.
    std::size_t first = argument.find_first_not_of(' ');
    bool dx_word = first != std::string::npos && argument.size() >= first + 3 &&
                   argument[first] == '$' && (argument[first + 1] | 0x20) == 'd' &&
                   (argument[first + 2] | 0x20) == 'x';
    if (dx_word)
        return 0;
    std::size_t read = 0;
    while (read < size && read < msk144_message_limit && argument[read] != '\0')
        ++read;
    FUZZ_CHECK(same(e, msk144_encode(argument.substr(0, read))));
    if (read == msk144_message_limit)
        FUZZ_CHECK(same(e, msk144_encode(argument.substr(0, read) + " K1ABC W9XYZ FN42")));
    else
        FUZZ_CHECK(
            same(e, msk144_encode(argument.substr(0, read) + std::string(1, '\0') + "K1ABC")));
    return 0;
}
