#include "usage.h"

#include <gtest/gtest.h>

#include "include_file.h"
#include "message.h"
#include "version.h"

namespace {

TEST(CommandLine, AKnownOptionAloneIsAnswered)
{
    for (bool posix : {true, false}) {
        for (const char* tail : {"-h", "--help", "/?"}) {
            CommandLine command = read_command_line(tail, posix);
            EXPECT_EQ(command.action, CommandAction::answer) << tail;
            EXPECT_NE(command.text.find("Usage: sympacker"), std::string::npos) << tail;
            EXPECT_NE(command.text.find("SYMPACKER_ENCODER"), std::string::npos) << tail;
            EXPECT_NE(command.text.find("sympacker --read [FILE]"), std::string::npos) << tail;
            EXPECT_NE(command.text.find(sympacker_version), std::string::npos) << tail;
        }
        CommandLine version = read_command_line("--version", posix);
        EXPECT_EQ(version.action, CommandAction::answer);
        // Compares the whole text, so help creeping into the version answer would fail.
        EXPECT_EQ(version.text, std::string("sympacker ") + sympacker_version + "\n");
    }
}

TEST(CommandLine, WhatLooksLikeAnOptionAndIsNoneIsRefusedOnPosix)
{
    // Mistyped options, and known ones with words after them.
    for (const char* tail : {"--verison", "-x", "--foo", "-V", "-H", "--HELP", "-v", "--help foo",
                             "-h x", "--version 2", "--x y z", "-help", "--outputs x.inc",
                             "--formats c", "--format-c", "--outputx=y"}) {
        CommandLine command = read_command_line(tail, true);
        EXPECT_EQ(command.action, CommandAction::refuse) << tail;
        EXPECT_NE(command.text.find("Usage: sympacker"), std::string::npos) << tail;
        EXPECT_NE(command.text.find("sympacker -- " + std::string(tail)), std::string::npos)
            << tail;
        // Windows keeps taking such tails as the message.
        EXPECT_EQ(read_command_line(tail, false).action, CommandAction::run) << tail;
    }
}

TEST(CommandLine, AnOptionWithWordsAfterItIsItsOwnRow)
{
    for (bool posix : {true, false}) {
        EXPECT_EQ(read_command_line("--read", posix).action, CommandAction::read_back);
        EXPECT_EQ(read_command_line("--read beacon.hex", posix).action, CommandAction::read_back);
    }
    // Guards against matching by prefix: "--readme" begins with a known option but is a different
    // word.
    EXPECT_EQ(read_command_line("--readme", true).action, CommandAction::refuse);
}

TEST(CommandLine, AnOptionsValueMayFollowItsEqualsSign)
{
    for (const char* tail : {"--format=c CQ", "--output=b.h", "--format c --output=x.inc DX"})
        EXPECT_EQ(read_command_line(tail, true).action, CommandAction::run) << tail;
}

// Each tail escapes for its own reason: no letter after the dashes, an option that is not the
// first word, or a leading blank that makes the first word empty.
TEST(CommandLine, NumbersSignsAndTheSeparatorStayMessages)
{
    for (bool posix : {true, false})
        for (const char* tail : {"", "-12", "-056803E", "+5 K1ABC", "-", "--", "-- -h", "--  --help",
                                 "-/", "cq -x", " -h", "help", "--9"})
            EXPECT_EQ(read_command_line(tail, posix).action, CommandAction::run)
                << '"' << tail << '"';
}

TEST(CommandLineAnswer, HelpNamesEveryFormatWithItsFile)
{
    std::string help = read_command_line("--help", true).text;
    EXPECT_NE(help.find("--output FILE"), std::string::npos);
    for (const FormatEntry& entry : symbol_formats) {
        // The line break and four blanks in front and the blank behind pin the name to its own
        // column, so a name filling all 12 places would fail here.
        std::size_t row = help.find("\n    " + std::string(entry.name) + " ");
        ASSERT_NE(row, std::string::npos) << entry.name;
        // row is the position of the line break before the row. With breaks at 10 and 50, the text
        // starts at 11 and is 39 characters long.
        std::string text = help.substr(row + 1, help.find('\n', row + 1) - row - 1);
        // Also fails when the file name was cut to fit its column.
        EXPECT_NE(text.find(entry.file_name), std::string::npos) << text;
        EXPECT_NE(text.find(entry.what), std::string::npos) << text;
        // With the description starting at column 33, this leaves it 46 characters.
        EXPECT_LE(text.size(), 79u) << text;
    }
}

TEST(MessageOfTail, AFirstDoubleDashLetsTheMessageBeAnOptionWord)
{
    EXPECT_EQ(message_of_tail("-- -h"), "-h");
    // Just one blank goes with the dashes; the second belongs to the message.
    EXPECT_EQ(message_of_tail("--  --help"), " --help");
    EXPECT_EQ(message_of_tail("-- "), "");
    EXPECT_EQ(message_of_tail("cq -- dx"), "cq -- dx");
    EXPECT_EQ(message_of_tail("--x"), "--x");
    // Without a blank after it, "--" is itself the message.
    EXPECT_EQ(message_of_tail("--"), "--");
}

}  // namespace
