#include "msk144.h"

#include "calls.h"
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

// Text that starts "<CALL CALL>" is msk144code's short form: with RRR or 73
// after it, it becomes 40 symbols; anything else of that shape it cannot
// pack (144 symbols 0).
enum class ShortForm { none, valid, broken };

ShortForm short_form_of(const std::string& text)
{
    if (text.empty() || text[0] != '<')
        return ShortForm::none;
    std::size_t blank = text.find(' ');
    std::size_t close = text.find('>');
    if (blank == std::string::npos || close == std::string::npos || close < blank)
        return ShortForm::none;
    std::string first = text.substr(1, blank - 1);
    std::size_t after = close + 1;
    std::string second = text.substr(blank + 1, close - blank - 1);
    std::string rest = after < text.size() ? text.substr(after) : std::string();
    // msk144code takes the form when the text in the brackets has at least 7
    // characters.
    bool calls = close >= 8 && !first.empty() && !second.empty() && fits_call58(first) &&
                 fits_call58(second);
    // Besides RRR and 73 it takes a few reports (measured over -39 .. +39).
    static const char* const endings[] = {" RRR", " 73",  " +00", " +03", " +06",
                                          " +10", " +13", " +16", " -03"};
    bool ending = false;
    for (const char* e : endings)
        ending = ending || rest == e;
    if (calls && ending)
        return ShortForm::valid;
    return ShortForm::broken;
}

// A message that starts "$DX" (in any case) loses its first word before
// msk144code packs it; a message of that one word is sent empty. (msk144code
// drops it before it takes the first 13 bytes; only those 13 are read here,
// as the tool never passes more.)
std::string without_dx_word(const std::string& given)
{
    if (given.size() < 3 || given[0] != '$' || (given[1] != 'D' && given[1] != 'd') ||
        (given[2] != 'X' && given[2] != 'x'))
        return given;
    std::size_t blank = given.find(' ');
    return blank == std::string::npos ? std::string() : given.substr(blank + 1);
}

// What msk144code answers for texts it never packs, an '@' first or its own
// option -t, put into out; false for other texts.
bool answered_before_packing(const std::string& given, Msk144Encoding& out)
{
    if (!given.empty() && given[0] == '@') {
        // msk144code prints symbols from memory it never set for these (some
        // '*' among 144 symbols, or a 40-symbol short form, changing from run
        // to run): the message cannot be sent.
        out.symbols.assign(channel_symbol_count, '*');
        out.changed = true;
        return true;
    }
    if (given.rfind("-t", 0) == 0) {
        // msk144code takes it for its own option and lists its examples
        // instead (this tool upper-cases messages, so it never passes one).
        out.no_symbol_lines = true;
        out.sent_text = "CQ K1ABC FN42";
        out.type = "1.";
        out.type_name = "Standard msg";
        return true;
    }
    return false;
}

}  // namespace

Msk144Encoding msk144_encode(const std::string& argument)
{
    std::string given = read_part(argument);
    Msk144Encoding out;
    if (answered_before_packing(given, out))
        return out;
    std::string text = normalized_text(given);
    // A dropped leading blank counts as a change; blanks elsewhere do not.
    bool leading_blank = !given.empty() && given[0] == ' ' && !text.empty();
    std::string packed_text = normalized_text(without_dx_word(given));
    ShortForm short_form = short_form_of(packed_text);
    Packed packed = pack_message(packed_text);
    if (packed.outcome == PackOutcome::stopped) {
        out.no_symbol_lines = true;
        return out;
    }
    Unpacked unpacked = unpack_message(packed.bits, packed.known);

    out.symbols = channel_symbols(packed.bits);
    out.sent_text = unpacked.text;
    if (packed.outcome == PackOutcome::fields_unset) {
        out.symbols = channel_symbols(PayloadBits{});
        out.sent_text = "failed unpack";
        out.changed = true;
        out.type = "3.";
        out.type_name = "ARRL RTTY Roundup";
        return out;
    }
    if (short_form == ShortForm::valid) {
        // Sent as a 40-symbol short form; the tool cannot send that, and only
        // the count of its symbols is reproduced here, not their values.
        out.symbols.assign(40, '0');
        out.sent_text = packed_text;
        out.changed = packed_text != text || leading_blank;
        out.type.clear();
        out.type_name = "Sh msg";
        return out;
    }
    if (short_form == ShortForm::broken) {
        out.symbols.assign(channel_symbol_count, '0');
        out.sent_text = "*** bad message ***";
        out.changed = true;
        out.type = unpacked.type;
        out.type_name = unpacked.type_name;
        return out;
    }
    out.changed = leading_blank || unpacked.text != text;
    out.type = unpacked.type;
    out.type_name = unpacked.type_name;
    if (packed.outcome == PackOutcome::free_text_as_roundup) {
        out.type = "3.";
        out.type_name = "ARRL RTTY Roundup";
    }
    return out;
}
