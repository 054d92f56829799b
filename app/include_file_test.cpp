#include "include_file.h"

#include <gtest/gtest.h>

#include "listing.h"

namespace {

// The symbols of the worked example: a growing run of ones, a zero byte,
// then nine times 01010101.
std::vector<int16_t> worked_example_symbols()
{
    // Nine bytes here and nine from the loop make 18, or 144 symbols. The growing runs would show
    // a reversed bit order, and the zero byte a lost leading digit.
    std::string bits = "10000000"
                       "11000000"
                       "11100000"
                       "11110000"
                       "11111000"
                       "11111100"
                       "11111110"
                       "11111111"
                       "00000000";
    for (int i = 0; i < 9; ++i)
        bits += "01010101";
    std::vector<int16_t> values;
    for (char c : bits)
        values.push_back(symbol_value(c));
    return values;
}

// The bytes that the run writes for a message and its symbols.
std::string written(const std::vector<int16_t>& values, const std::string& message)
{
    return include_bytes(include_lines(message, values));
}

TEST(IncludeFile, WorkedExampleByteForByte)
{
    // Typed out in full rather than built from include_header_text, so a change to that text fails
    // here as well. The line sizes with their CR LF add up as 74 + 2 + 4 * 60 + 34 + 2 = 352.
    const std::string expected =
        " ;MSK144 symbols stored 8 per byte, MSB first.   Message   MSK144 TEST  \r\n"
        "\r\n"
        "    de  b'10000000', b'11000000', b'11100000', b'11110000'\r\n"
        "    de  b'11111000', b'11111100', b'11111110', b'11111111'\r\n"
        "    de  b'00000000', b'01010101', b'01010101', b'01010101'\r\n"
        "    de  b'01010101', b'01010101', b'01010101', b'01010101'\r\n"
        "    de  b'01010101', b'01010101'\r\n"
        "\r\n";
    EXPECT_EQ(expected.size(), 352u);
    EXPECT_EQ(written(worked_example_symbols(), "MSK144 TEST  "), expected);
}

TEST(IncludeFile, NoSymbolsGiveTheHeaderAndTwoEmptyLines)
{
    // With no values the open line is still pushed, which makes the second empty line after the
    // header.
    EXPECT_EQ(written({}, "X"), include_header_text + "X\r\n\r\n\r\n");
}

TEST(IncludeFile, UnfinishedLinesAreEndedByTheFinish)
{
    // 3 symbols leave an open literal; 8 leave "', "; 32 end their line.
    std::string header = include_header_text + "M\r\n\r\n";
    EXPECT_EQ(written({1, 0, 1}, "M"), header + "    de  b'101\r\n");
    EXPECT_EQ(written(std::vector<int16_t>(8, 1), "M"), header + "    de  b'11111111', \r\n");
    std::string full = written(std::vector<int16_t>(32, 0), "M");
    EXPECT_EQ(full.substr(header.size()),
              "    de  b'00000000', b'00000000', b'00000000', b'00000000'\r\n\r\n");
}

TEST(IncludeFile, TheEchoShowsTheOpenLastLineWithoutALineEnd)
{
    // What the console gets: every line but the last on a row of its own.
    std::vector<std::string> short_run = include_lines("M", {1, 0, 1});
    // Header, empty line and the open data line, whose closing quote is missing because the byte
    // stopped after three symbols.
    ASSERT_EQ(short_run.size(), 3u);
    EXPECT_EQ(short_run.back(), "    de  b'101");
    std::vector<std::string> full = include_lines("M", worked_example_symbols());
    // 144 symbols fill four lines of 32 and one of 16: index 6 is that half line and index 7 the
    // empty one after it.
    ASSERT_EQ(full.size(), 8u);
    EXPECT_EQ(full[6], "    de  b'01010101', b'01010101'");
    EXPECT_EQ(full.back(), "");
}

TEST(IncludeFile, PiecesFollowTheIndex)
{
    EXPECT_EQ(symbol_piece(0, 1).text, "    de  b'1");
    // Symbol 7 ends a byte but not a line, 31 ends both, and 143 ends the line only because it is
    // the last symbol.
    EXPECT_EQ(symbol_piece(7, 0).text, "0', ");
    EXPECT_FALSE(symbol_piece(7, 0).ends_line);
    EXPECT_EQ(symbol_piece(31, 1).text, "1'");
    EXPECT_TRUE(symbol_piece(31, 1).ends_line);
    EXPECT_EQ(symbol_piece(143, 1).text, "1'");
    EXPECT_TRUE(symbol_piece(143, 1).ends_line);
    // Past the count, no `de` at 144 and no line end at 151.
    EXPECT_EQ(symbol_piece(144, 1).text, "b'1");
    EXPECT_EQ(symbol_piece(151, 1).text, "1', ");
    EXPECT_TRUE(symbol_piece(159, 1).ends_line);
    EXPECT_EQ(symbol_piece(5, 9).text, "9");
}

TEST(IncludeFile, LineBreaksInTheMessageCannotStartAnAssemblerLine)
{
    // Each CR or LF turns into one blank, so the pair in the next check leaves two.
    EXPECT_EQ(written({}, "A\rde 0\nB"), include_header_text + "A de 0 B\r\n\r\n\r\n");
    EXPECT_EQ(written({}, "A\r\nB"), include_header_text + "A  B\r\n\r\n\r\n");
    // The console shows the message as it is, each byte as a cell.
    EXPECT_EQ(include_lines("A\rB", {}).front(), include_header_text + "A\rB");
}

}  // namespace
