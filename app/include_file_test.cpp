#include "include_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_directory.h"
#include "listing.h"

namespace {

namespace fs = std::filesystem;

// The symbols of the worked example: a growing run of ones, a zero byte,
// then nine times 01010101.
std::vector<int16_t> worked_example_symbols()
{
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

// The writer, run for real against a file that held an earlier, longer
// include file, as the run drives it.
class IncludeFile : public TestDirectory {
  protected:
    std::string written(const std::vector<int16_t>& values, const std::string& message)
    {
        fs::path file = dir / "MSK144SYMBS.INC";
        put(file, std::string(1000, 'z'));
        IncludeWriter writer;
        include_create(writer, file.string());
        include_header(writer, message);
        for (int16_t v : values)
            include_symbol(writer, v);
        include_finish(writer);
        include_close(writer);
        EXPECT_TRUE(writer.file_ok);
        return get(file);
    }
};

TEST_F(IncludeFile, WorkedExampleByteForByte)
{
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
    EXPECT_EQ(include_file_bytes("MSK144 TEST  ", worked_example_symbols()), expected);
}

TEST_F(IncludeFile, NoSymbolsGiveTheHeaderAndTwoEmptyLines)
{
    EXPECT_EQ(written({}, "X"), include_header_text + "X\r\n\r\n\r\n");
}

TEST_F(IncludeFile, UnfinishedLinesAreEndedByTheFinish)
{
    // 3 symbols leave an open literal; 8 leave "', "; 32 end their line.
    std::string header = include_header_text + "M\r\n\r\n";
    EXPECT_EQ(written({1, 0, 1}, "M"), header + "    de  b'101\r\n");
    EXPECT_EQ(written(std::vector<int16_t>(8, 1), "M"), header + "    de  b'11111111', \r\n");
    std::string full = written(std::vector<int16_t>(32, 0), "M");
    EXPECT_EQ(full.substr(header.size()),
              "    de  b'00000000', b'00000000', b'00000000', b'00000000'\r\n\r\n");
}

TEST_F(IncludeFile, PiecesFollowTheIndex)
{
    EXPECT_EQ(symbol_piece(0, 1).text, "    de  b'1");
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

TEST_F(IncludeFile, LineBreaksInTheMessageCannotStartAnAssemblerLine)
{
    std::string bytes = written({}, "A\rde 0\nB");
    EXPECT_EQ(bytes, include_header_text + "A de 0 B\r\n\r\n\r\n");
    EXPECT_EQ(include_file_bytes("A\r\nB", {}), include_header_text + "A  B\r\n\r\n\r\n");
}

}  // namespace
