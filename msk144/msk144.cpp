#include "msk144.h"

#include "channel.h"
#include "pack.h"
#include "unpack.h"

namespace {

// The first 13 bytes, up to a NUL: all the encoder reads.
std::string read_part(const std::string& argument)
{
    std::size_t length = 0;
    while (length < argument.size() && length < 13 && argument[length] != '\0')
        ++length;
    return argument.substr(0, length);
}

}  // namespace

Msk144Encoding msk144_encode(const std::string& argument)
{
    std::string given = read_part(argument);
    Msk144Encoding out;
    if (!given.empty() && given[0] == '@') {
        // msk144code prints symbols from memory it never set for these (some
        // '*' among 144 symbols, or a 40-symbol short form, changing from run
        // to run): the message cannot be sent.
        out.symbols.assign(channel_symbol_count, '*');
        out.changed = true;
        return out;
    }
    std::string text = normalized_text(given);
    Packed packed = pack_message(text);
    Unpacked unpacked = unpack_message(packed.bits, packed.known);

    out.symbols = channel_symbols(packed.bits);
    out.sent_text = unpacked.text;
    // A dropped leading blank counts as a change; blanks elsewhere do not.
    bool leading_blank = !given.empty() && given[0] == ' ' && !text.empty();
    out.changed = leading_blank || unpacked.text != text;
    out.type = unpacked.type;
    out.type_name = unpacked.type_name;
    return out;
}
