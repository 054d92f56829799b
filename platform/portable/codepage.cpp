#include "platform/portable/codepage.h"

namespace {

// Windows-1252 0x80-0x9F; the rest of the code page equals Latin-1.
// clang-format off
constexpr char16_t high_c1[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char16_t cp437_controls[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
// clang-format on

}  // namespace

char32_t cp1252_to_unicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return high_c1[byte - 0x80];
    return byte;
}

unsigned char unicode_to_cp1252(char32_t character, unsigned char missing)
{
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return static_cast<unsigned char>(character);
    for (int i = 0; i < 32; ++i)
        if (high_c1[i] == character)
            return static_cast<unsigned char>(0x80 + i);
    return missing;
}

void append_utf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string cp1252_to_utf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (unsigned char byte : text)
        append_utf8(out, cp1252_to_unicode(byte));
    return out;
}

namespace {

// Whether byte carries a sequence on: a continuation byte, and not the second
// byte of an overlong form (E0 followed by less than A0, F0 by less than 90;
// only after those leads are the bits gathered so far all zero).
bool continues_sequence(const Utf8Decoder& d, unsigned char byte)
{
    if ((byte & 0xC0) != 0x80)
        return false;
    bool after_e0_or_f0 = d.partial == 0;
    unsigned char lowest = d.remaining == 2 ? 0xA0 : 0x90;
    return !(after_e0_or_f0 && byte < lowest);
}

}  // namespace

int utf8_feed(Utf8Decoder& d, unsigned char byte, char32_t out[2])
{
    int count = 0;
    if (d.remaining > 0) {
        if (continues_sequence(d, byte)) {
            d.partial = (d.partial << 6) | (byte & 0x3F);
            if (--d.remaining > 0)
                return 0;
            char32_t c = d.partial;
            bool bad = c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF);
            out[0] = bad ? U'?' : c;
            return 1;
        }
        // A sequence cut short counts as one bad character; this byte
        // starts afresh.
        d.remaining = 0;
        out[count++] = U'?';
    }
    if (byte < 0x80) {
        out[count++] = byte;
    } else if ((byte & 0xE0) == 0xC0 && byte >= 0xC2) {
        d.partial = byte & 0x1F;
        d.remaining = 1;
    } else if ((byte & 0xF0) == 0xE0) {
        d.partial = byte & 0x0F;
        d.remaining = 2;
    } else if ((byte & 0xF8) == 0xF0 && byte <= 0xF4) {
        d.partial = byte & 0x07;
        d.remaining = 3;
    } else {
        out[count++] = U'?';
    }
    return count;
}

namespace {

// The characters of UTF-8 text: a malformed byte, or a sequence cut short,
// as '?'.
std::u32string utf8_characters(const std::string& text)
{
    std::u32string out;
    Utf8Decoder decoder;
    for (unsigned char byte : text) {
        char32_t got[2];
        int count = utf8_feed(decoder, byte, got);
        out.append(got, static_cast<std::size_t>(count));
    }
    if (decoder.remaining > 0)
        out.push_back(U'?');
    return out;
}

bool control_character(char32_t c)
{
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

}  // namespace

std::string utf8_to_cp1252(const std::string& text, unsigned char missing)
{
    std::string out;
    for (char32_t c : utf8_characters(text))
        out.push_back(static_cast<char>(unicode_to_cp1252(c, missing)));
    return out;
}

std::string utf8_shown(const std::string& bytes)
{
    std::string out;
    for (char32_t c : utf8_characters(bytes))
        append_utf8(out, control_character(c) ? U'?' : c);
    return out;
}

std::string cp1252_shown(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (control_character(cp1252_to_unicode(static_cast<unsigned char>(c))))
            c = '?';
    return out;
}

std::u32string console_characters(const std::string& text)
{
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[at]);
        Utf8Decoder decoder;
        char32_t got[2];
        int count = 0;
        std::size_t end = at;
        while (count == 0 && end < text.size())
            count = utf8_feed(decoder, static_cast<unsigned char>(text[end++]), got);
        // A bad sequence decodes as '?', which no sequence of two bytes or
        // more stands for.
        if (count == 1 && (lead < 0x80 || got[0] != U'?')) {
            out.push_back(got[0]);
            at = end;
        } else {
            out.push_back(cp1252_to_unicode(lead));
            ++at;
        }
    }
    return out;
}

char32_t cell_glyph(char32_t c)
{
    if (c < 0x20)
        return c == 0 ? U' ' : cp437_controls[c];
    if (c == 0x7F)
        return 0x2302;
    if (c >= 0x80 && c <= 0x9F)
        return '?';
    return c;
}
