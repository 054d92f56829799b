// Reading frames back: every frame the encoder makes reads back as the text
// and type it sends, and a frame with one or two symbols changed is found
// with the changed symbols named.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "msk144.h"

namespace {

// A small deterministic generator of messages of every kind the encoder
// packs within 13 characters.
struct Messages {
    uint32_t state;

    uint32_t next(uint32_t below)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    }
    char letter() { return static_cast<char>('A' + next(26)); }
    char digit() { return static_cast<char>('0' + next(10)); }
    std::string call()
    {
        std::string call(1, letter());
        if (next(2))
            call += next(3) ? letter() : digit();
        call += digit();
        for (uint32_t n = 1 + next(3); n > 0; --n)
            call += letter();
        return call;
    }
    std::string grid()
    {
        return std::string{static_cast<char>('A' + next(18)), static_cast<char>('A' + next(18)),
                           digit(), digit()};
    }
    std::string report()
    {
        int value = static_cast<int>(next(61)) - 30;
        std::string text = value < 0 ? "-" : "+";
        int magnitude = value < 0 ? -value : value;
        return text + static_cast<char>('0' + magnitude / 10) +
               static_cast<char>('0' + magnitude % 10);
    }
    std::string text_of(const char* alphabet, std::size_t size)
    {
        std::string text;
        for (uint32_t n = 1 + next(13); n > 0; --n)
            text += alphabet[next(static_cast<uint32_t>(size))];
        return text;
    }
    std::string message()
    {
        switch (next(10)) {
        case 0: return "CQ " + call() + " " + grid();
        case 1: return call() + " " + call() + " " + (next(2) ? grid() : report());
        case 2: return call() + " " + call() + (next(2) ? " RRR" : " 73");
        case 3: return call() + "/P " + call() + " " + grid();
        case 4: return call() + "/R " + call();
        case 5: {
            std::string hashed = call();
            return "<" + hashed + "> " + call();
        }
        case 6: {
            std::string prefix = "CQ ";
            prefix += letter();
            prefix += digit();
            return prefix + "/" + call();
        }
        case 7: return text_of("0123456789ABCDEF", 16);
        case 8: return text_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 +-./?", 42);
        default: return call() + " " + call() + " R" + report();
        }
    }
};

// The encoder's frame for a message, when it sends one of 144 symbols.
bool frame_of(const std::string& message, Msk144Encoding* encoding)
{
    *encoding = msk144_encode(message);
    return encoding->listed == Msk144Listed::frame && encoding->symbols != Msk144Symbols{};
}

Msk144Symbols changed(Msk144Symbols symbols, const std::vector<int>& at)
{
    for (int j : at)
        symbols.set_symbol(j, !symbols.symbol(j));
    return symbols;
}

TEST(Msk144ReadFrame, GivesBackTheTextAndTypeOfEveryFrameTheEncoderMakes)
{
    Messages messages{2026};
    std::vector<std::string> types_seen;
    int read = 0;
    for (int n = 0; n < 3000; ++n) {
        std::string message = messages.message();
        Msk144Encoding encoding;
        if (!frame_of(message, &encoding))
            continue;
        SCOPED_TRACE(message);
        Msk144Frame frame = msk144_read_frame(encoding.symbols, message);
        ASSERT_EQ(frame.distance, 0);
        EXPECT_TRUE(frame.differing.empty());
        ASSERT_TRUE(frame.sends_known);
        EXPECT_EQ(frame.symbols, encoding.symbols);
        // Where the listing names the roundup type it tried first, the frame
        // holds what was really sent.
        if (encoding.type != "3.") {
            EXPECT_EQ(frame.text, encoding.sent_text);
            EXPECT_EQ(frame.type, encoding.type);
            EXPECT_EQ(frame.type_name, encoding.type_name);
        }
        if (std::find(types_seen.begin(), types_seen.end(), frame.type) == types_seen.end())
            types_seen.push_back(frame.type);
        ++read;
    }
    EXPECT_GT(read, 2500);
    for (const char* type : {"0.0", "0.5", "1.", "2.", "4."})
        EXPECT_NE(std::find(types_seen.begin(), types_seen.end(), type), types_seen.end()) << type;
}

TEST(Msk144ReadFrame, NamesAHashedCallOnlyWhenItIsOneOfTheCallsGiven)
{
    Msk144Encoding encoding;
    ASSERT_TRUE(frame_of("<K1ABC> W9XYZ", &encoding));
    EXPECT_EQ(msk144_read_frame(encoding.symbols, "<K1ABC> W9XYZ").text, "<K1ABC> W9XYZ");
    EXPECT_EQ(msk144_read_frame(encoding.symbols, "").text, "<...> W9XYZ");
    EXPECT_EQ(msk144_read_frame(encoding.symbols, "<K1ABD> W9XYZ").text, "<...> W9XYZ");
}

TEST(Msk144ReadFrame, FindsEverySingleAndEveryPairOfChangedSymbolsAtTheirPlace)
{
    Msk144Encoding encoding;
    ASSERT_TRUE(frame_of("CQ K1ABC FN42", &encoding));
    // The map is affine: what holds around one frame holds around every one.
    for (int a = 0; a < 144; ++a) {
        Msk144Frame one = msk144_read_frame(changed(encoding.symbols, {a}), "");
        ASSERT_EQ(one.distance, 1) << a;
        ASSERT_EQ(one.differing, std::vector<int>{a});
        ASSERT_EQ(one.symbols, encoding.symbols);
        ASSERT_EQ(one.text, "CQ K1ABC FN42");
        for (int b = a + 1; b < 144; ++b) {
            Msk144Frame two = msk144_read_frame(changed(encoding.symbols, {a, b}), "");
            ASSERT_EQ(two.distance, 2) << a << " " << b;
            ASSERT_EQ(two.differing, (std::vector<int>{a, b}));
            ASSERT_EQ(two.symbols, encoding.symbols);
        }
    }
}

TEST(Msk144ReadFrame, MeasuresThreeAndFourChangesWithoutNamingThem)
{
    Msk144Encoding encoding;
    ASSERT_TRUE(frame_of("TNX 73 GL", &encoding));
    Messages places{7};
    for (int n = 0; n < 200; ++n) {
        std::vector<int> at;
        while (at.size() < 4) {
            int j = static_cast<int>(places.next(144));
            if (std::find(at.begin(), at.end(), j) == at.end())
                at.push_back(j);
        }
        Msk144Frame three = msk144_read_frame(changed(encoding.symbols, {at[0], at[1], at[2]}), "");
        // Valid frames are at least 7 apart: three changes leave this one nearest.
        EXPECT_EQ(three.distance, 3);
        EXPECT_TRUE(three.differing.empty());
        EXPECT_FALSE(three.sends_known);
        Msk144Frame four = msk144_read_frame(changed(encoding.symbols, at), "");
        EXPECT_GE(four.distance, 3);
        EXPECT_LE(four.distance, 4);
    }
}

TEST(Msk144ReadFrame, TakesWhatIsNoFrameAsFartherThanTheSearch)
{
    // 144 zeros: six symbols of the two sync words alone are 1 in every frame.
    Msk144Symbols ones;
    ones.bytes.fill(0xFF);
    for (const Msk144Symbols& symbols : {Msk144Symbols{}, ones}) {
        Msk144Frame frame = msk144_read_frame(symbols, "");
        EXPECT_GT(frame.distance, msk144_searched_distance) << msk144_symbol_text(symbols);
        EXPECT_FALSE(frame.sends_known);
    }
}

}  // namespace
