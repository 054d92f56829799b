#include "platform/portable/interpreter_command.h"

#include <gtest/gtest.h>

namespace {

TEST(InterpreterCommand, RunsTheCommandWordWithOneQuotedArgumentIntoTheFiles)
{
    EXPECT_EQ(interpreter_command("C:\\WINDOWS\\system32\\cmd.exe", "MSK144CODE", "CQ DX TEST 12 ",
                                  "MSK144TEMP.TXT", "MSK144TEMP.ERR"),
              "C:\\WINDOWS\\system32\\cmd.exe /C MSK144CODE \"CQ DX TEST 12 \" > MSK144TEMP.TXT "
              "2> MSK144TEMP.ERR");
}

TEST(InterpreterCommand, BackslashesBeforeTheClosingQuoteAreDoubled)
{
    // Read back by the C runtime's rules, "AB\\" is AB\ and the quote closes.
    EXPECT_EQ(interpreter_command("cmd.exe", "MSK144CODE", "AB\\", "T.TXT", "T.ERR"),
              "cmd.exe /C MSK144CODE \"AB\\\\\" > T.TXT 2> T.ERR");
    EXPECT_EQ(interpreter_command("cmd.exe", "MSK144CODE", "\\\\", "T.TXT", "T.ERR"),
              "cmd.exe /C MSK144CODE \"\\\\\\\\\" > T.TXT 2> T.ERR");
    // Inside the argument a backslash is just a backslash.
    EXPECT_EQ(interpreter_command("cmd.exe", "MSK144CODE", "A\\B", "T.TXT", "T.ERR"),
              "cmd.exe /C MSK144CODE \"A\\B\" > T.TXT 2> T.ERR");
}

TEST(InterpreterCommand, EmptyInterpreterStillGivesTheRestOfTheLine)
{
    EXPECT_EQ(interpreter_command("", "MSK144CODE", "A", "T.TXT", "T.ERR"),
              " /C MSK144CODE \"A\" > T.TXT 2> T.ERR");
}

TEST(InterpreterCommand, IsCutTo256Characters)
{
    std::string interpreter(300, 'c');
    std::string line = interpreter_command(interpreter, "MSK144CODE", "A", "T.TXT", "T.ERR");
    EXPECT_EQ(line, std::string(256, 'c'));
    std::string near(240, 'c');
    line = interpreter_command(near, "MSK144CODE", "A", "MSK144TEMP.TXT", "MSK144TEMP.ERR");
    EXPECT_EQ(line.size(), 256u);
    EXPECT_EQ(line.substr(240), " /C MSK144CODE \"");
}

TEST(InterpreterCommand, CommandWordIsTheNameWithoutItsExtension)
{
    EXPECT_EQ(command_word_of("MSK144CODE.EXE"), "MSK144CODE");
    EXPECT_EQ(command_word_of("msk144code.exe"), "msk144code");
    EXPECT_EQ(command_word_of("MSK144CODE"), "MSK144CODE");
    // The dot in the directory WSJT.X starts no extension; the name after the last backslash has
    // none, so nothing is removed.
    EXPECT_EQ(command_word_of("C:\\WSJT.X\\MSK144CODE"), "C:\\WSJT.X\\MSK144CODE");
}

TEST(InterpreterCommand, TheProgramIsNamedWholeInTheCurrentDirectory)
{
    EXPECT_EQ(interpreter_program_of("MSK144CODE.EXE"), ".\\MSK144CODE.EXE");
    EXPECT_EQ(interpreter_program_of("msk144code.exe"), ".\\msk144code.exe");
    EXPECT_EQ(interpreter_program_of("C:\\WSJT\\MSK144CODE.EXE"), "C:\\WSJT\\MSK144CODE.EXE");
    EXPECT_EQ(interpreter_command("cmd.exe", interpreter_program_of("MSK144CODE.EXE"), "CQ",
                                  "MSK144TEMP.TXT", "MSK144TEMP.ERR"),
              "cmd.exe /C .\\MSK144CODE.EXE \"CQ\" > MSK144TEMP.TXT 2> MSK144TEMP.ERR");
}

}  // namespace
