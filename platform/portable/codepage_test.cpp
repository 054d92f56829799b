#include "platform/portable/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Codepage, EveryByteRoundTripsThroughUtf8)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(utf8_to_cp1252(cp1252_to_utf8(all)), all);
}

TEST(Codepage, KnownCharactersInBothDirections)
{
    struct Pair {
        unsigned char byte;
        const char* utf8;
    };
    const Pair pairs[] = {
        {0x41, "A"},      {0x80, "\u20AC"}, {0x8A, "\u0160"}, {0x99, "\u2122"},
        {0x9F, "\u0178"}, {0xA0, "\u00A0"}, {0xE9, "\u00E9"}, {0xFF, "\u00FF"},
    };
    for (const Pair& p : pairs) {
        std::string byte(1, static_cast<char>(p.byte));
        EXPECT_EQ(cp1252_to_utf8(byte), p.utf8) << int(p.byte);
        EXPECT_EQ(utf8_to_cp1252(p.utf8), byte) << int(p.byte);
    }
}

TEST(Codepage, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    EXPECT_EQ(utf8_to_cp1252("\u0416\u4E2D\U0001F600x"), "???x");
}

TEST(Codepage, MalformedUtf8BecomesOneQuestionMarkEach)
{
    EXPECT_EQ(utf8_to_cp1252("\xC3"), "?");  // cut short at the end
    EXPECT_EQ(utf8_to_cp1252("\xC3"
                             "A"),
              "?A");  // cut short by a plain byte
    EXPECT_EQ(utf8_to_cp1252("\xFF\x80"
                             "B"),
              "??B");  // no character at all
    EXPECT_EQ(utf8_to_cp1252("\xED\xA0\x80"), "?");  // a lone surrogate
}

TEST(Codepage, ControlCodesShowAsCodePage437Glyphs)
{
    EXPECT_EQ(cell_glyph(0x09), U'\u25CB');  // tab
    EXPECT_EQ(cell_glyph(0x0D), U'\u266A');  // carriage return
    EXPECT_EQ(cell_glyph(0x1B), U'\u2190');  // escape: never reaches the terminal as one
    EXPECT_EQ(cell_glyph(0x7F), U'\u2302');
    EXPECT_EQ(cell_glyph(0x9B), U'?');  // C1 CSI
    EXPECT_EQ(cell_glyph(U'A'), U'A');
    EXPECT_EQ(cell_glyph(U'\u20AC'), U'\u20AC');
}

TEST(Codepage, NamesShowTheirCharactersAndNoControlOrBrokenByte)
{
    struct Case {
        const char* bytes;
        const char* shown;
    };
    const Case cases[] = {
        {"\u03A9beacon.inc", "\u03A9beacon.inc"},  // Greek
        {"\u0436\u0443\u043A/\u65E5\u672C.h", "\u0436\u0443\u043A/\u65E5\u672C.h"},
        {"\U0001F600\u2603 \u00FC", "\U0001F600\u2603 \u00FC"},
        {"a\x1B[2Jb\x7F", "a?[2Jb?"},  // C0 and DEL
        {"\u0085\u009B1m", "??1m"},  // C1 controls, well formed
        {"\xFF.inc", "?.inc"},  // a byte that is no character
        {"x\xC3", "x?"},  // cut short at the end
        {"\xED\xA0\x80!", "?!"},  // a lone surrogate
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8_shown(c.bytes), c.shown) << c.bytes;
}

TEST(Codepage, CodePageTextShowsItsControlsAndUndefinedBytesAsQuestionMarks)
{
    EXPECT_EQ(cp1252_shown("caf\xE9\x80\x1B\x7F\x81\x8D\x8F\x90\x9D\x9F"),
              "caf\xE9\x80???????\x9F");
}

TEST(Codepage, ConsoleTextIsUtf8WhereItFormsCharactersAndTheCodePageElsewhere)
{
    EXPECT_EQ(console_characters("\u03A9 \U0001F600"), U"\u03A9 \U0001F600");
    // Code-page bytes that form no UTF-8 sequence: \xE9 followed by a blank,
    // \x80 alone, \xC3 cut short.
    EXPECT_EQ(console_characters("caf\xE9 \x80\xC3"), U"caf\u00E9 \u20AC\u00C3");
    EXPECT_EQ(console_characters("\xED\xA0\x80"), U"\u00ED\u00A0\u20AC");  // no surrogate
    EXPECT_EQ(console_characters(utf8_shown("\xFF\u00FC")), U"?\u00FC");
}

}  // namespace
