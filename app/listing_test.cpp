#include "listing.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_directory.h"
#include "encoder.h"

namespace {

namespace fs = std::filesystem;

class ListingFile : public TestDirectory {
  protected:
    Listing read(const std::string& bytes)
    {
        std::string path = (dir / "MSK144TEMP.TXT").string();
        put(path, bytes);
        return read_listing(path);
    }
};

std::string symbols_of(int count, const std::string& pattern = "10")
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += pattern[static_cast<std::size_t>(i) % pattern.size()];
    return s;
}

const std::string head = "    Message      Decoded\r\n 1. CQ K1ABC FN42\r\n\r\nChannel symbols\r\n";

TEST_F(ListingFile, SymbolLinesSplitAnywhereGiveTheSameSymbols)
{
    std::string s = symbols_of(144, "1101000");
    std::string by_8;
    for (int i = 0; i < 144; i += 8)
        by_8 += s.substr(static_cast<std::size_t>(i), 8) + "\r\n";
    const std::string layouts[] = {
        head + s.substr(0, 72) + "\r\n" + s.substr(72),  // 72 + 72, end of file
        head + s + "\r\n\r\ntrailer 0101\r\n",  // one line, empty line
        head + by_8,  // 8 per line
#ifndef _WIN32  // a lone LF ends no line on Windows
        "noise\nChannel symbols\n" + s.substr(0, 72) + "\n" + s.substr(72) + "\n",  // LF only
#endif
        "Channel symbols\r" + s.substr(0, 100) + "\r" + s.substr(100) + "\r\r",  // CR only
    };
    for (const std::string& bytes : layouts) {
        Listing l = read(bytes);
        EXPECT_TRUE(l.opened);
        EXPECT_TRUE(l.marker_found);
        EXPECT_EQ(l.symbols, s);
        EXPECT_EQ(check_listing(l), ListingFault::none);
    }
}

TEST_F(ListingFile, NothingInASymbolLineIsSkipped)
{
    Listing l = read("channel symbols\r\n10 1x\t0 \r\n");
    EXPECT_EQ(l.symbols, "10 1x\t0 ");
    EXPECT_EQ(symbol_value(' '), 0);
    EXPECT_EQ(symbol_value('x'), 0);
    EXPECT_EQ(symbol_value('7'), 7);
    EXPECT_EQ(symbol_value('\xff'), 0);
}

TEST_F(ListingFile, MarkerIsCaseSensitiveAndASecondMarkerIsSymbols)
{
    Listing capitals = read("CHANNEL SYMBOLS\r\n0101\r\n");
    EXPECT_FALSE(capitals.marker_found);

    Listing twice = read("Channel symbols\r\nChannel symbols\r\n");
    EXPECT_EQ(twice.symbols, "Channel symbols");
}

TEST_F(ListingFile, CtrlZEndsTheSymbols)
{
    Listing l = read("Channel symbols\r\n0101\x1A"
                     "1111\r\n");
    EXPECT_EQ(l.symbols, "0101");
}

TEST_F(ListingFile, FaultsAreFoundAndDescribed)
{
    struct Case {
        std::string bytes;
        ListingFault fault;
        std::string words;  // what the description must say
    };
    const Case cases[] = {
        {"no marker here\r\n0101\r\n", ListingFault::no_marker, "found 0 symbols"},
        {"", ListingFault::no_marker, "found 0 symbols"},
        {head + symbols_of(40) + "\r\n", ListingFault::wrong_count, "40 symbols"},
        {head + symbols_of(145) + "\r\n", ListingFault::wrong_count, "145 symbols"},
        {head + "\r\n" + symbols_of(144) + "\r\n", ListingFault::wrong_count, "0 symbols"},
        {head + symbols_of(143) + "*\r\n", ListingFault::not_binary, "other than 0 or 1"},
        {head + symbols_of(143) + "2\r\n", ListingFault::not_binary, "found 144 symbols"},
        {head + std::string(144, '0') + "\r\n", ListingFault::all_zero, "all 0"},
    };
    for (const Case& c : cases) {
        Listing l = read(c.bytes);
        ListingFault fault = check_listing(l);
        EXPECT_EQ(fault, c.fault) << c.bytes;
        EXPECT_NE(describe_fault(fault, l).find(c.words), std::string::npos)
            << describe_fault(fault, l);
    }
}

TEST_F(ListingFile, MissingListingIsUnreadable)
{
    Listing l = read_listing((dir / "absent.txt").string());
    EXPECT_FALSE(l.opened);
    EXPECT_EQ(check_listing(l), ListingFault::unreadable);
}

TEST(EncoderArgument, LosesDoubleQuotesAndPercentSignsOnly)
{
    EXPECT_EQ(encoder_argument("\"CQ\" 100% $(X)"), "CQ 100 $(X)");
    EXPECT_EQ(encoder_argument("A;B|C&D`E'"), "A;B|C&D`E'");
    EXPECT_EQ(encoder_argument("\"%\"%"), "");
}

}  // namespace
