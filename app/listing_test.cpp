#include "listing.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_directory.h"
#include "encoder.h"

namespace {

// A listing as the reader gets it: line after line, then the end of the
// data for good.
Listing read(const std::vector<std::string>& lines)
{
    // Captured by reference and moved on by each call; past the last line the source goes on
    // answering with the end of data.
    std::size_t next = 0;
    return read_listing([&]() -> LineRead {
        if (next < lines.size())
            return {lines[next++], ReadOutcome::line};
        return {std::string(), ReadOutcome::end_of_data};
    });
}

// The listing file itself, read as the run reads it.
class ListingFile : public TestDirectory {
  protected:
    Listing read_file(const std::string& bytes)
    {
        std::string path = (dir / "MSK144TEMP.TXT").string();
        put(path, bytes);
        return read_listing_file(platform_services(), path);
    }
};

// Repeats the pattern and cuts it at count: 5 symbols of "110" are 11011.
std::string symbols_of(int count, const std::string& pattern = "10")
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += pattern[static_cast<std::size_t>(i) % pattern.size()];
    return s;
}

const std::vector<std::string> head = {"    Message      Decoded", " 1. CQ K1ABC FN42", "",
                                       "Channel symbols"};

// Takes the left side by value, so head itself stays as it is. Callers have to name the type of a
// braced right side, since a bare braced list cannot be an operand of +.
std::vector<std::string> operator+(std::vector<std::string> lines,
                                   const std::vector<std::string>& more)
{
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

TEST(Listing, SymbolLinesSplitAnywhereGiveTheSameSymbols)
{
    std::string s = symbols_of(144, "1101000");
    std::vector<std::string> by_8;
    for (int i = 0; i < 144; i += 8)
        by_8.push_back(s.substr(static_cast<std::size_t>(i), 8));
    const std::vector<std::string> layouts[] = {
        head + std::vector<std::string>{s.substr(0, 72), s.substr(72)},  // 72 + 72, end of data
        head + std::vector<std::string>{s, "", "trailer 0101"},  // one line, empty line
        head + by_8,  // 8 per line
        {"Channel symbols", s.substr(0, 100), s.substr(100), ""},  // 100 + 44
    };
    for (const auto& lines : layouts) {
        Listing l = read(lines);
        EXPECT_TRUE(l.opened);
        EXPECT_TRUE(l.marker_found);
        EXPECT_EQ(msk144_symbol_text(l.symbols), s);
        EXPECT_TRUE(holds_frame(l));
        EXPECT_EQ(check_listing(l), ListingFault::none);
    }
}

TEST(Listing, NothingInASymbolLineIsSkipped)
{
    Listing l = read({"channel symbols", "10 1x\t0 "});
    EXPECT_EQ(l.symbols_found, 8u);
    EXPECT_FALSE(l.binary);
    EXPECT_FALSE(holds_frame(l));
    // A blank among 144 characters is one of them, and no 0 or 1.
    std::string s = symbols_of(143);
    Listing blank = read({"Channel symbols", s.substr(0, 70) + " " + s.substr(70)});
    EXPECT_EQ(blank.symbols_found, 144u);
    EXPECT_EQ(check_listing(blank), ListingFault::not_binary);
}

TEST(Listing, MarkerIsCaseSensitiveAndASecondMarkerIsSymbols)
{
    Listing capitals = read({"CHANNEL SYMBOLS", "0101"});
    EXPECT_FALSE(capitals.marker_found);

    Listing twice = read({"Channel symbols", "Channel symbols"});
    EXPECT_EQ(twice.symbols_found, 15u);
    EXPECT_FALSE(twice.binary);
}

TEST_F(ListingFile, LineEndsAndCtrlZAreTheFilesRules)
{
    std::string s = symbols_of(144);
    Listing crlf = read_file("x\r\nChannel symbols\r\n" + s.substr(0, 72) + "\r" + s.substr(72));
    EXPECT_EQ(msk144_symbol_text(crlf.symbols), s);
    EXPECT_TRUE(holds_frame(crlf));
    Listing cut = read_file("Channel symbols\r\n0101\x1A"
                            "1111\r\n");
    EXPECT_EQ(cut.symbols_found, 4u);
    EXPECT_EQ(cut.symbols.bytes[0], 0x50);
}

TEST(Listing, FaultsAreFoundAndDescribed)
{
    struct Case {
        std::vector<std::string> lines;
        ListingFault fault;
        std::string words;  // what the description must say
    };
    // 143, 144 and 145 test both sides of the right count. The odd characters come in listings of
    // exactly 144, as check_listing looks at the count first, and an empty line straight after the
    // marker leaves 0 symbols.
    const Case cases[] = {
        {{"no marker here", "0101"}, ListingFault::no_marker, "found 0 symbols"},
        {{}, ListingFault::no_marker, "found 0 symbols"},
        {head + std::vector<std::string>{symbols_of(40)}, ListingFault::wrong_count, "40 symbols"},
        {head + std::vector<std::string>{symbols_of(143)}, ListingFault::wrong_count,
         "143 symbols"},
        {head + std::vector<std::string>{symbols_of(144)}, ListingFault::none, ""},
        {head + std::vector<std::string>{symbols_of(72), symbols_of(71)}, ListingFault::wrong_count,
         "143 symbols"},
        {head + std::vector<std::string>{symbols_of(145)}, ListingFault::wrong_count,
         "145 symbols"},
        {head + std::vector<std::string>{"", symbols_of(144)}, ListingFault::wrong_count,
         "0 symbols"},
        {head + std::vector<std::string>{symbols_of(143) + "*"}, ListingFault::not_binary,
         "other than 0 or 1"},
        {head + std::vector<std::string>{symbols_of(143) + "2"}, ListingFault::not_binary,
         "found 144 symbols"},
        {head + std::vector<std::string>{std::string(144, '0')}, ListingFault::all_zero, "all 0"},
    };
    for (const Case& c : cases) {
        Listing l = read(c.lines);
        ListingFault fault = check_listing(l);
        EXPECT_EQ(fault, c.fault) << testing::PrintToString(c.lines);
        EXPECT_NE(describe_fault(fault, l).find(c.words), std::string::npos)
            << describe_fault(fault, l);
    }
}

TEST_F(ListingFile, MissingListingIsUnreadable)
{
    Listing l = read_listing_file(platform_services(), (dir / "absent.txt").string());
    EXPECT_FALSE(l.opened);
    EXPECT_EQ(check_listing(l), ListingFault::unreadable);
    EXPECT_NE(l.reason.find("does not exist"), std::string::npos) << l.reason;
}

TEST(EncoderArgument, LosesDoubleQuotesAndPercentSignsOnly)
{
    EXPECT_EQ(encoder_argument("\"CQ\" 100% $(X)"), "CQ 100 $(X)");
    EXPECT_EQ(encoder_argument("A;B|C&D`E'"), "A;B|C&D`E'");
    EXPECT_EQ(encoder_argument("\"%\"%"), "");
}

TEST(EncoderArgument, ControlBytesBecomeBlanks)
{
    // A Ctrl-Z that the encoder echoed would end its listing's data.
    EXPECT_EQ(encoder_argument("CQ\x1A"
                               "DX\t\x7F\x01"),
              "CQ DX   ");
}

// The built-in encoder refuses where the outside encoder's listing holds
// no frame, and gives a frame where it does not.
TEST(BuiltinEncoder, RefusesWhereAListingWouldHoldNoFrame)
{
    BuiltinEncoding standard = encode_builtin(platform_services(), "CQ K1ABC FN42");
    EXPECT_EQ(standard.refusal, "");
    EXPECT_EQ(standard.symbols, msk144_encode("CQ K1ABC FN42").symbols);
    EXPECT_EQ(msk144_read_frame(standard.symbols, "").distance, 0);
    EXPECT_EQ(standard.sent.text, "CQ K1ABC FN42");
    // The outside encoder stops before its symbol lines; it cannot pack the
    // message (144 zeros); it sends a short form (40 symbols).
    for (const char* message : {"K1A W9X 6I WI", "<K1ABC W9XYZ>", "<K1A W9X> 73"})
        EXPECT_NE(encode_builtin(platform_services(), message).refusal, "") << message;
}

}  // namespace
