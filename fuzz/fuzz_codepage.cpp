// The code-page conversions: Windows-1252 to UTF-8 and back must give every
// byte string back; UTF-8 of any kind, however broken, becomes at most one
// byte per input byte, and well-formed UTF-8 one byte per character; a name
// of any bytes is shown without a control character.
#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "platform/portable/codepage.h"

namespace {

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF),
// decoded independently of the tool's decoder. False when malformed.
bool decode_strict(const std::string& text, std::vector<char32_t>& out)
{
    for (std::size_t i = 0; i < text.size();) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        int length = b < 0x80                 ? 1
                     : b >= 0xC2 && b <= 0xDF ? 2
                     : b >= 0xE0 && b <= 0xEF ? 3
                     : b >= 0xF0 && b <= 0xF4 ? 4
                                              : 0;
        if (length == 0 || i + length > text.size())
            return false;
        char32_t c = length == 1 ? b : b & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (next & 0x3F);
        }
        static const char32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        out.push_back(c);
        i += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(bytes), size);

    // Every byte of the code page survives the way to UTF-8 and back.
    std::string utf8 = cp1252_to_utf8(input);
    std::vector<char32_t> characters;
    FUZZ_CHECK(decode_strict(utf8, characters));
    FUZZ_CHECK(characters.size() == input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        FUZZ_CHECK(characters[i] == cp1252_to_unicode(static_cast<unsigned char>(input[i])));
        FUZZ_CHECK(unicode_to_cp1252(characters[i]) == static_cast<unsigned char>(input[i]));
    }
    FUZZ_CHECK(utf8_to_cp1252(utf8) == input);

    // The input taken as UTF-8.
    std::string back = utf8_to_cp1252(input);
    FUZZ_CHECK(back.size() <= input.size());
    std::vector<char32_t> decoded;
    const bool well_formed = decode_strict(input, decoded);
    if (well_formed) {
        FUZZ_CHECK(back.size() == decoded.size());
        for (std::size_t i = 0; i < decoded.size(); ++i)
            FUZZ_CHECK(static_cast<unsigned char>(back[i]) == unicode_to_cp1252(decoded[i]));
    }
    // A plain ASCII character comes only from a plain ASCII byte: no
    // malformed or overlong sequence may turn into one (an overlong quote
    // would slip past whatever looks for quotes).
    std::size_t ascii_in = 0, ascii_out = 0;
    for (unsigned char c : input)
        ascii_in += c < 0x80;
    for (unsigned char c : back)
        ascii_out += c < 0x80 && c != '?';
    FUZZ_CHECK(ascii_out <= ascii_in);

    // Fed a byte at a time, the decoder returns what the whole conversion does.
    Utf8Decoder decoder;
    std::string fed;
    for (unsigned char c : input) {
        char32_t got[2];
        int count = utf8_feed(decoder, c, got);
        FUZZ_CHECK(count >= 0 && count <= 2);
        for (int i = 0; i < count; ++i) {
            FUZZ_CHECK(got[i] <= 0x10FFFF && !(got[i] >= 0xD800 && got[i] <= 0xDFFF));
            fed.push_back(static_cast<char>(unicode_to_cp1252(got[i])));
        }
    }
    if (decoder.remaining > 0)
        fed.push_back('?');
    FUZZ_CHECK(fed == back);

    // Every glyph a cell can show is a printable character.
    auto printable = [](char32_t c) { return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0x9F); };
    for (unsigned char c : input)
        FUZZ_CHECK(printable(cell_glyph(cp1252_to_unicode(c))));

    // Any bytes as a name to show: well-formed UTF-8 with no control
    // character, one character for each character or bad byte, and the same
    // characters on the console; printable well-formed UTF-8 stays as it is.
    std::string shown = utf8_shown(input);
    std::vector<char32_t> shown_characters;
    FUZZ_CHECK(decode_strict(shown, shown_characters));
    FUZZ_CHECK(shown_characters.size() == back.size());
    for (char32_t c : shown_characters)
        FUZZ_CHECK(printable(c));
    FUZZ_CHECK(console_characters(shown) ==
               std::u32string(shown_characters.begin(), shown_characters.end()));
    if (well_formed) {
        bool all_printable = true;
        for (char32_t c : decoded)
            all_printable = all_printable && printable(c);
        FUZZ_CHECK(!all_printable || shown == input);
    }
    // Code-page text with no byte that could lead a UTF-8 sequence is shown
    // byte for byte on the console.
    std::u32string console = console_characters(input);
    FUZZ_CHECK(console.size() <= input.size());
    bool no_lead = true;
    for (unsigned char c : input)
        no_lead = no_lead && c < 0xC2;
    if (no_lead)
        for (std::size_t i = 0; i < input.size(); ++i)
            FUZZ_CHECK(console[i] == cp1252_to_unicode(static_cast<unsigned char>(input[i])));
    return 0;
}
