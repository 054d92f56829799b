#include "platform/portable/command_tail.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char* command_line;
    const char* tail;
};

class CommandTail : public testing::TestWithParam<Case> {};

TEST_P(CommandTail, IsFoundByTheCommandLineRules)
{
    const Case& c = GetParam();
    EXPECT_EQ(command_tail_of(std::string(c.command_line)), c.tail) << c.command_line;
    // The UTF-16 command line of Windows takes the same road.
    std::u16string wide(c.command_line,
                        c.command_line + std::char_traits<char>::length(c.command_line));
    std::u16string expected(c.tail, c.tail + std::char_traits<char>::length(c.tail));
    EXPECT_EQ(command_tail_of(wide), expected) << c.command_line;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CommandTail,
    testing::Values(Case{"sympacker", ""}, Case{"sympacker   ", ""},
                    Case{"sympacker   cq dx  ", "cq dx  "},  // leading blanks go, trailing stay
                    Case{"\"C:\\Tools\\sympacker.exe\" cq", "cq"},
                    Case{"\"C:\\Tools\\sympacker.exe\"cq", "cq"},  // no blank after the quote
                    Case{"\"C:\\Tools\\sympacker.exe cq", ""},  // no closing quote
                    Case{"\"sympacker\"", ""}, Case{"   cq dx", "cq dx"},  // empty program name
                    Case{"sympacker\tcq", "\tcq"},  // a tab opens the tail
                    Case{"sympacker \tcq", "\tcq"},  // only blanks are skipped
                    Case{"sympacker \"cq dx\"", "\"cq dx\""},  // typed quotes stay
                    Case{"sympacker a \"b\" %c%", "a \"b\" %c%"}, Case{"", ""}));

}  // namespace
