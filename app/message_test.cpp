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

TEST(Normalise, CutsToTheEncodersLimitAndKeepsBlanksAndQuotes)
{
    struct Case {
        std::string raw, message;
    };
    const std::string longest = "<pa3xyz/p> <dl1abc> 570012 jo62qm abc";  // 37 characters
    const Case cases[] = {
        {"cq dx test 123", "CQ DX TEST 123"},
        {"cq ka1abc fn42", "CQ KA1ABC FN42"},
        {longest, "<PA3XYZ/P> <DL1ABC> 570012 JO62QM ABC"},
        {longest + "defgh", "<PA3XYZ/P> <DL1ABC> 570012 JO62QM ABC"},
        {"  k1abc  ", "  K1ABC  "},
        {std::string(40, ' ') + "x", std::string(37, ' ')},  // blanks only: not empty
        {"\"cq dx\" test", "\"CQ DX\" TEST"},
        {"\"" + longest + "\"", "\"<PA3XYZ/P> <DL1ABC> 570012 JO62QM AB"},
        {"short", "SHORT"},
        {"", ""},
    };
    for (const Case& c : cases)
        for (bool ascii_only : {false, true})
            EXPECT_EQ(normalise_message(c.raw, ascii_only), c.message) << c.raw;
    EXPECT_EQ(longest.size(), msk144_message_limit);
}

TEST(Normalise, WhereOnlyAsciiPassesEachOtherCharacterIsOneBlankBeforeTheCut)
{
    // 13 characters of Windows-1252, of which six are no ASCII: 13 bytes,
    // never more, for the encoder, and the cut counts them so.
    const std::string typed = "k1abc \x8B\xC9\xC9\xC9\xC9\xC9>";
    EXPECT_EQ(normalise_message(typed, true), "K1ABC       >");
    EXPECT_EQ(normalise_message(typed + typed + typed, true),
              "K1ABC       >K1ABC       >K1ABC      ");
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
    EXPECT_EQ(default_message.size(), msk144_free_text_limit);
    EXPECT_EQ(message_prompt.size(), 34u);
    EXPECT_EQ(message_prompt.find_first_not_of(' ', 7), std::string::npos);
}

}  // namespace
