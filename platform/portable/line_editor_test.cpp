#include "platform/portable/line_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/portable/cell_grid.h"
#include "platform/portable/console_colours.h"

namespace {

TEST(LineAction, TheRulesOfEverySource)
{
    struct Row {
        char32_t character;
        std::size_t length;
        LineAction windows, terminal, piped;
    };
    using A = LineAction;
    const Row rows[] = {
        {8, 0, A::none, A::none, A::none},  // Backspace on an empty line
        {8, 5, A::rub_out, A::rub_out, A::rub_out},
        {13, 0, A::finish, A::finish, A::finish},
        {10, 3, A::finish, A::none, A::finish},  // LF: not at a terminal's keyboard
        {3, 0, A::interrupt, A::interrupt, A::none},  // Ctrl+C
        {3, 7, A::interrupt, A::interrupt, A::none},
        {4, 0, A::none, A::end_of_input, A::none},  // Ctrl+D, empty line
        {4, 2, A::none, A::none, A::none},
        {9, 1, A::none, A::none, A::none},  // Tab
        {27, 1, A::none, A::none, A::none},  // Esc
        {31, 1, A::none, A::none, A::none},
        {32, 0, A::append, A::append, A::append},
        {U'\u00e9', 9999, A::append, A::append, A::append},
        {'x', 10000, A::none, A::none, A::none},  // the limit
        {8, 10000, A::rub_out, A::rub_out, A::rub_out},
        {13, 10000, A::finish, A::finish, A::finish},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("character " + std::to_string(static_cast<unsigned>(row.character)) +
                     ", length " + std::to_string(row.length));
        EXPECT_EQ(line_action(windows_keyboard, row.length, row.character), row.windows);
        EXPECT_EQ(line_action(terminal_keyboard, row.length, row.character), row.terminal);
        EXPECT_EQ(line_action(piped_input, row.length, row.character), row.piped);
    }
}

// Hands out a byte string in blocks of at most `block` bytes and counts the
// bytes it was asked for.
struct Pipe {
    std::string data;
    std::size_t block = 7;
    std::size_t at = 0;
    std::size_t largest_request = 0;
};

long from_pipe(void* context, char* buffer, std::size_t size)
{
    Pipe& pipe = *static_cast<Pipe*>(context);
    pipe.largest_request = std::max(pipe.largest_request, size);
    std::size_t count = std::min({size, pipe.block, pipe.data.size() - pipe.at});
    pipe.data.copy(buffer, count, pipe.at);
    pipe.at += count;
    return static_cast<long>(count);
}

std::string piped(const std::string& data, bool utf8 = true)
{
    Pipe pipe{data};
    LineRead read = read_piped_line(from_pipe, &pipe, utf8);
    EXPECT_EQ(read.outcome, ReadOutcome::line) << data;
    return read.text;
}

TEST(PipedLine, TakesTheKeyboardsRulesAndEndsAtTheLineEnd)
{
    EXPECT_EQ(piped("cq k1abc fn42\nnext line\n"), "cq k1abc fn42");
    EXPECT_EQ(piped("crlf\r\nnext"), "crlf");
    EXPECT_EQ(piped("no line end"), "no line end");
    EXPECT_EQ(piped("\n"), "");  // an empty line is a line
    EXPECT_EQ(piped("a\tb\x1b[Ac\x03\x04"), "ab[Ac");  // control codes are dropped
    EXPECT_EQ(piped("abX\b\bc\b\b\b\bd\n"), "d");  // Backspace, also past the start
    EXPECT_EQ(piped("caf\xc3\xa9 \xe2\x82\xac\n"), "caf\xe9 \x80");  // UTF-8 to Windows-1252
    EXPECT_EQ(piped("\xce\xa9\n"), "\x8D");  // no character of the code page, no '?'
    EXPECT_EQ(piped("?\n"), "?");
    EXPECT_EQ(piped("caf\xe9\n", false), "caf\xe9");  // the ANSI code page as it is
}

long failing_source(void*, char*, std::size_t)
{
    return -1;
}

TEST(PipedLine, NoByteAtAllOrAFailedReadIsNoLine)
{
    Pipe empty{""};
    EXPECT_EQ(read_piped_line(from_pipe, &empty, true).outcome, ReadOutcome::end_of_data);
    EXPECT_EQ(read_piped_line(failing_source, nullptr, true).outcome, ReadOutcome::failure);
    // A byte that adds nothing to the line still makes it a line.
    Pipe control{"\x03"};
    LineRead read = read_piped_line(from_pipe, &control, true);
    EXPECT_EQ(read.outcome, ReadOutcome::line);
    EXPECT_EQ(read.text, "");
}

TEST(PipedLine, KeepsAtMostTheLimitAndReadsInBlocks)
{
    std::string long_line(20 * 1000 * 1000, 'k');
    Pipe pipe{long_line + "\b\bZ\nrest", 1 << 20};
    std::string line = read_piped_line(from_pipe, &pipe, true).text;
    // The limit holds as at the keyboard: later characters are dropped,
    // Backspace still works.
    EXPECT_EQ(line, std::string(line_input_limit - 2, 'k') + "Z");
    EXPECT_GT(pipe.largest_request, 1u);
}

// What the prompt's row receives at the end of a piped line's read.
std::string echoed_row;

void echo_on_row(const std::string& text)
{
    echoed_row += text;
}

void end_row()
{
    echoed_row += "\n";
}

TEST(PipedLine, EndsThePromptsRowWithTheLineOrTheReasonThereIsNone)
{
    struct Case {
        ReadOutcome outcome;
        std::string text, line, reason, row;
    };
    const std::vector<Case> cases = {
        {ReadOutcome::line, "CQ K1ABC", "CQ K1ABC", "kept", "CQ K1ABC\n"},
        {ReadOutcome::line, "", "", "kept", "\n"},
        {ReadOutcome::end_of_data, "", "kept", "kept", "\n"},
        {ReadOutcome::failure, "", "kept", "It is a directory", "\n"},
    };
    for (const Case& c : cases) {
        std::string line = "kept", reason = "kept";
        echoed_row.clear();
        ReadOutcome outcome = finish_piped_line(
            {c.text, c.outcome}, line, reason, [] { return std::string("It is a directory"); },
            echo_on_row, end_row);
        EXPECT_EQ(outcome, c.outcome) << c.row;
        EXPECT_EQ(line, c.line) << c.row;
        EXPECT_EQ(reason, c.reason) << c.row;
        EXPECT_EQ(echoed_row, c.row);
    }
}

TEST(AdoptCursor, TakesThePositionDropsAPendingScrollAndStaysInside)
{
    CellGrid grid{10, 4, 3, 0, true};
    grid_adopt_cursor(grid, 1, 5);
    EXPECT_EQ(grid.row, 1);
    EXPECT_EQ(grid.column, 5);
    EXPECT_FALSE(grid.scroll_pending);
    grid_adopt_cursor(grid, 9, -2);
    EXPECT_EQ(grid.row, 3);
    EXPECT_EQ(grid.column, 0);
    // A scroll that was deferred no longer applies: a line end moves one row.
    grid_adopt_cursor(grid, 1, 9);
    EXPECT_TRUE(grid_new_line(grid).empty());
    EXPECT_EQ(grid.row, 2);
}

TEST(ConsoleColours, APartOutsideThePaletteKeepsItsValue)
{
    ConsoleColours start;
    EXPECT_EQ(colour_attribute(start), 7);
    ConsoleColours c = colours_after(start, 11, -1);
    EXPECT_EQ(c.foreground, 11);
    EXPECT_EQ(c.background, 0);
    c = colours_after(c, 16, 1);
    EXPECT_EQ(c.foreground, 11);
    EXPECT_EQ(c.background, 1);
    c = colours_after(c, -1, 15);
    EXPECT_EQ(colour_attribute(c), 11 + 16 * 15);
    c = colours_after(c, 0, 255);
    EXPECT_EQ(c.foreground, 0);
    EXPECT_EQ(c.background, 15);
}

}  // namespace
