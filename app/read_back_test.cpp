#include "read_back.h"

#include <gtest/gtest.h>

#include "formats/beacon_file.h"
#include "encoder.h"
#include "formats/formats.h"
#include "listing.h"
#include "msk144/msk144.h"
#include "tests/support/test_directory.h"

namespace {

class ReadBackFiles : public TestDirectory {
  protected:
    std::string name(const char* file) const { return (dir / file).string(); }
    // The include file that a run writes for the message, with the built-in
    // encoder's symbols.
    Msk144Symbols symbols_of(const std::string& message) const
    {
        return encode_builtin(platform_services(), message).symbols;
    }
    void put_include(const char* file, const std::string& message,
                     const Msk144Symbols& symbols) const
    {
        put(dir / file, include_bytes(include_lines(message, symbols)));
    }
};

TEST_F(ReadBackFiles, NamesTheMessageAndTypeOfAValidFrame)
{
    struct Case {
        const char* message;
        const char* sends;
        const char* type;
    };
    const Case cases[] = {
        {"CQ K1ABC FN42", "Sends: CQ K1ABC FN42\n", "Type:  1. Standard msg\n"},
        {"tnx 73 gl", "Sends: TNX 73 GL\n", "Type:  0.0 Free text\n"},
        {"0123456789ABC", "Sends: 123456789ABC\n", "Type:  0.5 Telemetry\n"},
        {"<K1ABC> W9XYZ", "Sends: <K1ABC> W9XYZ\n", "Type:  1. Standard msg\n"},
        {"CQ PJ4/K1ABC", "Sends: CQ PJ4/K1ABC\n", "Type:  4. Nonstandard calls\n"},
    };
    for (const Case& c : cases) {
        put_include("MSK144SYMBS.INC", c.message, symbols_of(c.message));
        ReadBack read = read_back(platform_services(), name("MSK144SYMBS.INC"));
        EXPECT_EQ(read.exit_code, 0) << c.message;
        EXPECT_EQ(read.reason, "");
        EXPECT_NE(read.report.find("holds a valid MSK144 frame"), std::string::npos) << read.report;
        EXPECT_NE(read.report.find(c.sends), std::string::npos) << read.report;
        EXPECT_NE(read.report.find(c.type), std::string::npos) << read.report;
        EXPECT_NE(read.report.find("agrees with the symbols"), std::string::npos) << read.report;
    }
}

TEST_F(ReadBackFiles, FindsEveryChangedSymbolAtItsPlace)
{
    Msk144Symbols symbols = symbols_of("CQ K1ABC FN42");
    for (int j = 0; j < 144; ++j) {
        Msk144Symbols changed = symbols;
        changed.set_symbol(j, !symbols.symbol(j));
        put_include("one.inc", "CQ K1ABC FN42", changed);
        ReadBack read = read_back(platform_services(), name("one.inc"));
        ASSERT_EQ(read.exit_code, 1);
        std::string place = "symbol " + std::to_string(j) + " = byte " + std::to_string(j / 8) +
                            ", bit " + std::to_string(7 - j % 8) + " (line " +
                            std::to_string(3 + j / 32) + "): " + (symbols.symbol(j) ? "0" : "1") +
                            " here, " + (symbols.symbol(j) ? "1" : "0") + " in the valid frame\n";
        ASSERT_NE(read.report.find("1 symbol differs from the nearest valid frame:\n  " + place),
                  std::string::npos)
            << read.report;
        ASSERT_NE(read.report.find("Sends: CQ K1ABC FN42  (the nearest valid frame)"),
                  std::string::npos);
        ASSERT_NE(read.report.find("agrees with the nearest valid frame"), std::string::npos);
    }
}

TEST_F(ReadBackFiles, SaysWhenTheHeaderAndTheSymbolsDisagree)
{
    put_include("MSK144SYMBS.INC", "CQ K1ABC FN43", symbols_of("CQ K1ABC FN42"));
    ReadBack read = read_back(platform_services(), name("MSK144SYMBS.INC"));
    EXPECT_EQ(read.exit_code, 0);
    EXPECT_NE(read.report.find("Sends: CQ K1ABC FN42\n"), std::string::npos) << read.report;
    EXPECT_NE(read.report.find("The header's message \"CQ K1ABC FN43\" does not agree: it would "
                               "send \"CQ K1ABC FN43\" (1. Standard msg)."),
              std::string::npos)
        << read.report;
    // A hashed call that the header does not give stays unnamed.
    put_include("MSK144SYMBS.INC", "TNX 73 GL", symbols_of("<K1ABC> W9XYZ"));
    read = read_back(platform_services(), name("MSK144SYMBS.INC"));
    EXPECT_NE(read.report.find("Sends: <...> W9XYZ\n       <...> is a hashed call"),
              std::string::npos)
        << read.report;
}

TEST_F(ReadBackFiles, ShowsTheHeadersControlCharactersAsQuestionMarks)
{
    // Escape, DEL and a byte the code page leaves undefined (a C1 control
    // once it is UTF-8) would reach the terminal as commands.
    put_include("edited.inc", "CQ\x1b[2J\x7f\x8d K1ABC", symbols_of("CQ K1ABC FN42"));
    ReadBack read = read_back(platform_services(), name("edited.inc"));
    EXPECT_NE(read.report.find("The header's message \"CQ?[2J?? K1ABC\""), std::string::npos)
        << read.report;
    EXPECT_EQ(read.report.find_first_of("\x1b\x7f"), std::string::npos) << read.report;
}

TEST_F(ReadBackFiles, TellsHowFarAFrameIsWhenTooManySymbolsDiffer)
{
    Msk144Symbols three = symbols_of("CQ K1ABC FN42");
    for (int j : {10, 70, 130})
        three.set_symbol(j, !three.symbol(j));
    put_include("three.inc", "CQ K1ABC FN42", three);
    ReadBack read = read_back(platform_services(), name("three.inc"));
    EXPECT_EQ(read.exit_code, 1);
    EXPECT_NE(read.report.find("It is 3 symbols from the nearest valid frame"), std::string::npos)
        << read.report;
    EXPECT_EQ(read.report.find("Sends:"), std::string::npos) << read.report;
    put_include("zeros.inc", "CQ K1ABC FN42", Msk144Symbols{});
    read = read_back(platform_services(), name("zeros.inc"));
    EXPECT_EQ(read.exit_code, 1);
    EXPECT_NE(read.report.find("more than 4 symbols from any valid frame"), std::string::npos)
        << read.report;
    EXPECT_NE(read.report.find("\"CQ K1ABC FN42\" does not agree"), std::string::npos);
    // The frame of a payload of 0 is valid, but sends no message.
    put_include("empty.inc", "@", msk144_empty_frame());
    read = read_back(platform_services(), name("empty.inc"));
    EXPECT_NE(read.report.find("Sends: nothing (a payload of 0"), std::string::npos) << read.report;
    EXPECT_NE(read.report.find("\"@\" does not agree: it cannot be sent ("), std::string::npos)
        << read.report;
}

TEST_F(ReadBackFiles, RefusesFilesWithoutAFrameWithTheReason)
{
    put(dir / "junk.inc", "hello\r\n");
    put(dir / "huge.inc", std::string(beacon_file_limit + 1, ' '));
    put(dir / "blank.inc", std::string(beacon_file_limit, ' '));
    struct Case {
        const char* file;
        const char* said;
    };
    const Case cases[] = {
        {"junk.inc", "No frame of 144 symbols in "},
        {"huge.inc", "is larger than 1024 KiB"},
        {"blank.inc", "the file holds no text"},
        {"missing.inc", "missing.inc"},
    };
    for (const Case& c : cases) {
        ReadBack read = read_back(platform_services(), name(c.file));
        EXPECT_EQ(read.exit_code, 1) << c.file;
        EXPECT_EQ(read.report, "") << c.file;
        EXPECT_NE(read.reason.find(c.said), std::string::npos) << read.reason;
    }
}

}  // namespace
