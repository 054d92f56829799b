#include "platform/portable/command_tail.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/case_names.h"

namespace {

struct Case {
    const char* name;
    const char* command_line;
    const char* tail;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << "command line " << testing::PrintToString(std::string(c.command_line))
         << " has the tail " << testing::PrintToString(std::string(c.tail));
}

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
    CommandLines, CommandTail,
    testing::Values(Case{"program_alone", "sympacker", ""},
                    Case{"program_and_blanks", "sympacker   ", ""},
                    Case{"leading_blanks_go_trailing_stay", "sympacker   cq dx  ", "cq dx  "},
                    Case{"quoted_program_then_a_blank", "\"C:\\Tools\\sympacker.exe\" cq", "cq"},
                    Case{"no_blank_after_the_quote", "\"C:\\Tools\\sympacker.exe\"cq", "cq"},
                    Case{"no_closing_quote", "\"C:\\Tools\\sympacker.exe cq", ""},
                    Case{"quoted_program_alone", "\"sympacker\"", ""},
                    Case{"empty_program_name", "   cq dx", "cq dx"},
                    Case{"a_tab_opens_the_tail", "sympacker\tcq", "\tcq"},
                    Case{"only_blanks_are_skipped", "sympacker \tcq", "\tcq"},
                    Case{"typed_quotes_stay", "sympacker \"cq dx\"", "\"cq dx\""},
                    Case{"quotes_and_percent_signs_stay", "sympacker a \"b\" %c%", "a \"b\" %c%"},
                    Case{"empty_command_line", "", ""}),
    NamedByTheRow());

TEST(WindowsSwitch, HelpAndVersionAsWindowsUsersTypeThem)
{
    const struct {
        const char* tail;
        const char* taken_as;
    } rows[] = {
        {"/?", "/?"},
        {"/? ", "/?"},
        {"  /?\t", "/?"},
        {"/h", "/?"},
        {"/H", "/?"},
        {"/help", "/?"},
        {"/HELP ", "/?"},
        {"/Help", "/?"},
        {"-?", "/?"},
        {"-h", "/?"},
        {" --help ", "/?"},
        {"--version ", "--version"},
        {"\t--version", "--version"},
        // Everything else is the message, exactly as typed: the - and --
        // words are taken as on POSIX, in their own letter case only.
        {"-H", "-H"},
        {"--HELP", "--HELP"},
        {"--Version", "--Version"},
        {"/? x", "/? x"},
        {"-- /h", "-- /h"},
        {"/hh", "/hh"},
        {"-help", "-help"},
        {"--versions", "--versions"},
        {"h", "h"},
        {"cq dx ", "cq dx "},
        {"   ", "   "},
        {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(windows_switch_of(row.tail), row.taken_as) << '"' << row.tail << '"';
}

}  // namespace
