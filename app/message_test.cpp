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
    EXPECT_EQ(normalise_message("caf\xE9 \xFC"), "CAF\xE9 \xFC");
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
        EXPECT_EQ(normalise_message(c.raw), c.message) << c.raw;
}

TEST(Message, FixedTexts)
{
    EXPECT_EQ(default_message, "MSK144 TEST  ");
    EXPECT_EQ(default_message.size(), message_limit);
    EXPECT_EQ(message_prompt.size(), 34u);
    EXPECT_EQ(message_prompt.find_first_not_of(' ', 7), std::string::npos);
}

}  // namespace
