#include "message.h"

#include <gtest/gtest.h>

namespace {

TEST(UpperCase, TableCoversEveryByte)
{
    // Pairs of code page 437 small and capital letters; a-z besides.
    const std::pair<int, int> cp437[] = {{0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F},
                                         {0x87, 0x80}, {0x94, 0x99}, {0xA4, 0xA5}};
    for (int b = 0; b < 256; ++b) {
        int expected = b;
        if (b >= 'a' && b <= 'z')
            expected = b - 32;
        for (auto [small, capital] : cp437)
            if (b == small)
                expected = capital;
        EXPECT_EQ(static_cast<unsigned char>(upper_case_byte(static_cast<char>(b))), expected)
            << "byte " << b;
    }
}

TEST(UpperCase, AnsiAccentedLettersStayLowerCase)
{
    // é and ü of Windows-1252 are not in the table.
    EXPECT_EQ(normalise_message("caf\xE9 \xFC", false), "CAF\xE9 \xFC");
}

TEST(Normalise, CutsTo13BytesAndKeepsBlanksAndQuotes)
{
    struct Case {
        std::string raw, message;
    };
    const Case cases[] = {
        {"cq dx test 123", "CQ DX TEST 12"},
        {"  k1abc  ", "  K1ABC  "},
        {"             x", "             "},  // blanks only: not empty
        {"\"cq dx\" test", "\"CQ DX\" TEST"},
        {"\"cq dx test 12\"", "\"CQ DX TEST 1"},
        {"short", "SHORT"},
        {"", ""},
    };
    for (const Case& c : cases)
        for (bool ascii_only : {false, true})
            EXPECT_EQ(normalise_message(c.raw, ascii_only), c.message) << c.raw;
}

TEST(Normalise, WhereOnlyAsciiPassesEachOtherCharacterIsOneBlankBeforeTheCut)
{
    // 13 characters of Windows-1252, of which six are no ASCII: 13 bytes,
    // never more, for the encoder.
    const std::string typed = "k1abc \x8B\xC9\xC9\xC9\xC9\xC9>";
    EXPECT_EQ(normalise_message(typed, true), "K1ABC       >");
    EXPECT_EQ(normalise_message(typed + "xyz", true), "K1ABC       >");
    // Control codes and the byte that stands for a character the code page
    // lacks (an emoji) as well; elsewhere the bytes stay.
    EXPECT_EQ(normalise_message("a\tb\x7F\x8D?", true), "A B  ?");
    EXPECT_EQ(normalise_message(typed, false), "K1ABC \x8B\xC9\xC9\xC9\xC9\xC9>");
    for (int b = 0; b < 256; ++b) {
        std::string kept = sendable_text(std::string(1, static_cast<char>(b)), true);
        EXPECT_EQ(kept, b >= 0x20 && b <= 0x7E ? std::string(1, static_cast<char>(b)) : " ") << b;
    }
}

TEST(Message, FixedTexts)
{
    EXPECT_EQ(default_message, "MSK144 TEST  ");
    EXPECT_EQ(default_message.size(), message_limit);
    EXPECT_EQ(message_prompt.size(), 34u);
    EXPECT_EQ(message_prompt.find_first_not_of(' ', 7), std::string::npos);
}

}  // namespace
