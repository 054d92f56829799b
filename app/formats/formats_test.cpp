#include "formats.h"

#include <gtest/gtest.h>

#include "app/listing.h"

#include <cstdio>
#include <iterator>
#include <set>

namespace {

// The symbols of the worked example: a growing run of ones, a zero byte,
// then nine times 01010101.
Msk144Symbols worked_example_symbols()
{
    Msk144Symbols symbols;
    for (int b = 0; b < 8; ++b)
        symbols.bytes[b] = static_cast<uint8_t>(0xFF00 >> (b + 1));
    for (int b = 9; b < 18; ++b)
        symbols.bytes[b] = 0x55;
    return symbols;
}

// The bytes that the run writes for a message and its symbols.
std::string written(const Msk144Symbols& symbols, const std::string& message)
{
    return include_bytes(include_lines(message, symbols));
}

TEST(IncludeFile, WorkedExampleByteForByte)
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
}

TEST(IncludeFile, TheEchoEndsWithTheEmptyLineThatTheFileEndCloses)
{
    // What the console gets: every line but the last on a row of its own.
    std::vector<std::string> full = include_lines("M", worked_example_symbols());
    ASSERT_EQ(full.size(), 8u);
    EXPECT_EQ(full[6], "    de  b'01010101', b'01010101'");
    EXPECT_EQ(full.back(), "");
}

TEST(IncludeFile, LineBreaksInTheMessageCannotStartAnAssemblerLine)
{
    std::string data = written(Msk144Symbols{}, "").substr(include_header_text.size());
    EXPECT_EQ(written(Msk144Symbols{}, "A\rde 0\nB"), include_header_text + "A de 0 B" + data);
    EXPECT_EQ(written(Msk144Symbols{}, "A\r\nB"), include_header_text + "A  B" + data);
    // The console shows the message as it is, each byte as a cell.
    EXPECT_EQ(include_lines("A\rB", Msk144Symbols{}).front(), include_header_text + "A\rB");
}

// The worked example's bytes, as the formats other than de write them.
const std::vector<std::string> worked_example_bytes = {
    "10000000", "11000000", "11100000", "11110000", "11111000", "11111100",
    "11111110", "11111111", "00000000", "01010101", "01010101", "01010101",
    "01010101", "01010101", "01010101", "01010101", "01010101", "01010101"};

std::string format_text(SymbolFormat format, const std::string& message)
{
    return include_bytes(format_lines(format, message, worked_example_symbols()));
}

// The file's lines that start with the prefix, without it.
std::vector<std::string> lines_after(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> found;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find("\r\n", at);
        std::string line = text.substr(at, end - at);
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line.substr(prefix.size()));
        at = end == std::string::npos ? text.size() : end + 2;
    }
    return found;
}

std::string hex_of(const std::string& digits)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(std::stoul(digits, nullptr, 2)));
    return text;
}

TEST(SymbolFormats, TheDefaultFormatIsTheIncludeFile)
{
    EXPECT_EQ(format_lines(SymbolFormat::de, "MSK144 TEST  ", worked_example_symbols()),
              include_lines("MSK144 TEST  ", worked_example_symbols()));
    EXPECT_EQ(&format_entry(SymbolFormat::de), &symbol_formats[0]);
    EXPECT_STREQ(symbol_formats[0].file_name, "MSK144SYMBS.INC");
}

TEST(SymbolFormats, EachFormatIsFoundByItsExactNameAndHasAFileOfItsOwn)
{
    std::set<std::string> files;
    for (const FormatEntry& entry : symbol_formats) {
        ASSERT_EQ(find_format(entry.name), &entry);
        EXPECT_EQ(&format_entry(entry.format), &entry);
        files.insert(entry.file_name);
    }
    EXPECT_EQ(files.size(), std::size(symbol_formats));
    for (const char* name : {"", "C", "RETLW", "xc8", "xc8_eeprom", "retlw ", "inc"})
        EXPECT_EQ(find_format(name), nullptr) << '"' << name << '"';
}

TEST(SymbolFormats, TheRetlwTableReturnsTheBytesInOrderFromAComputedJump)
{
    std::string text = format_text(SymbolFormat::retlw, "CQ K1ABC FN42");
    EXPECT_EQ(text.rfind(include_header_text + "CQ K1ABC FN42\r\n", 0), 0u);
    // The label, then the jump, then the 18 returns and nothing else between.
    std::string body = "\r\nmsk144_symbols\r\n        addwf   PCL, f\r\n";
    for (const std::string& digits : worked_example_bytes)
        body += "        retlw   b'" + digits + "'\r\n";
    body += "        if high(msk144_symbols) != high($ - 1)\r\n";
    EXPECT_NE(text.find(body), std::string::npos) << text;
    std::vector<std::string> returned;
    for (const std::string& rest : lines_after(text, "        retlw   b'"))
        returned.push_back(rest.substr(0, 8));
    EXPECT_EQ(returned, worked_example_bytes);
    EXPECT_NE(text.find("256-word page"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
}

TEST(SymbolFormats, TheCArrayHoldsEachByteWithItsBitsInAComment)
{
    std::string text = format_text(SymbolFormat::c, "CQ K1ABC FN42");
    EXPECT_EQ(text.rfind("/* MSK144 symbols stored 8 per byte, MSB first.   Message   CQ K1ABC "
                         "FN42 */\r\n",
                         0),
              0u);
    EXPECT_NE(text.find("static const unsigned char msk144_symbols[18] = {\r\n"),
              std::string::npos);
    std::vector<std::string> want;
    for (const std::string& digits : worked_example_bytes)
        want.push_back(hex_of(digits) + ", /* " + digits + " */");
    EXPECT_EQ(lines_after(text, "    "), want);
    EXPECT_NE(text.find("\r\n};\r\n"), std::string::npos);
}

TEST(SymbolFormats, Xc8EepromDataIsThreeRowsOfEightPaddedWithErasedBytes)
{
    std::string text = format_text(SymbolFormat::xc8_eeprom, "M");
    std::vector<std::string> want;
    for (const std::string& digits : worked_example_bytes)
        want.push_back(hex_of(digits));
    want.resize(24, "0xFF");
    std::vector<std::string> rows;
    for (std::size_t row = 0; row < want.size(); row += 8) {
        std::string values;
        for (std::size_t i = row; i < row + 8; ++i)
            values += want[i] + (i + 1 < row + 8 ? ", " : ");");
        rows.push_back(values);
    }
    EXPECT_EQ(lines_after(text, "__EEPROM_DATA("), rows);
    EXPECT_EQ(rows[2], "0x55, 0x55, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF);");
    // Above each row its bits, the padding's too.
    EXPECT_NE(text.find("/* 01010101 01010101 11111111 11111111 11111111 11111111 11111111 "
                        "11111111 */\r\n__EEPROM_DATA(0x55"),
              std::string::npos);
}

TEST(SymbolFormats, TheMessageCannotEndOrOpenACommentInTheCFormats)
{
    for (SymbolFormat format : {SymbolFormat::c, SymbolFormat::xc8_eeprom}) {
        for (const char* message : {"*/ INT X; /*", "A*/", "**/", "/*/", "X\r\n#error", "\\"}) {
            std::string header = format_lines(format, message, worked_example_symbols())[0];
            std::string inner = header.substr(2, header.size() - 4);
            EXPECT_EQ(header.substr(0, 3), "/* ") << message;
            EXPECT_EQ(header.substr(header.size() - 3), " */") << message;
            EXPECT_EQ(inner.find("*/"), std::string::npos) << header;
            EXPECT_EQ(inner.find("/*"), std::string::npos) << header;
            // In the file a line break of the message is a blank.
            std::string first_line = include_bytes({header});
            EXPECT_EQ(first_line.find_first_of("\r\n"), first_line.size() - 2) << header;
        }
    }
}

}  // namespace
