#include "usage.h"

#include <gtest/gtest.h>

#include "include_file.h"
#include "message.h"
#include "version.h"

namespace {

TEST(CommandLineAnswer, OnlyTheWholeTailAsksForHelpOrTheVersion)
{
    for (const char* tail : {"-h", "--help", "/?"}) {
        std::string answer = command_line_answer(tail);
        EXPECT_NE(answer.find("Usage: sympacker"), std::string::npos) << tail;
        EXPECT_NE(answer.find("SYMPACKER_ENCODER"), std::string::npos) << tail;
        EXPECT_NE(answer.find("sympacker --read [FILE]"), std::string::npos) << tail;
        EXPECT_NE(answer.find(sympacker_version), std::string::npos) << tail;
    }
    EXPECT_EQ(command_line_answer("--version"),
              std::string("sympacker ") + sympacker_version + "\n");
    // Everything else is a message, as it always was.
    for (const char* tail :
         {"", "-h ", " -h", "-H", "-h x", "--HELP", "help", "/? ", "-- -h", "--version 2", "-v"})
        EXPECT_EQ(command_line_answer(tail), "") << '"' << tail << '"';
}

TEST(CommandLineAnswer, HelpNamesEveryFormatWithItsFile)
{
    std::string help = command_line_answer("--help");
    EXPECT_NE(help.find("--output FILE"), std::string::npos);
    for (const FormatEntry& entry : symbol_formats) {
        std::size_t row = help.find("\n    " + std::string(entry.name) + " ");
        ASSERT_NE(row, std::string::npos) << entry.name;
        std::string text = help.substr(row + 1, help.find('\n', row + 1) - row - 1);
        EXPECT_NE(text.find(entry.file_name), std::string::npos) << text;
        EXPECT_NE(text.find(entry.what), std::string::npos) << text;
        EXPECT_LE(text.size(), 79u) << text;
    }
}

TEST(MessageOfTail, AFirstDoubleDashLetsTheMessageBeAnOptionWord)
{
    EXPECT_EQ(message_of_tail("-- -h"), "-h");
    EXPECT_EQ(message_of_tail("--  --help"), " --help");
    EXPECT_EQ(message_of_tail("-- "), "");
    EXPECT_EQ(message_of_tail("cq -- dx"), "cq -- dx");
    EXPECT_EQ(message_of_tail("--x"), "--x");
    EXPECT_EQ(message_of_tail("--"), "--");
}

}  // namespace
