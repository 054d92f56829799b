#include <gtest/gtest.h>

#include <string>

#include "platform/posix/console_parts.h"

namespace {

// What the terminal sends while the program waits for its cursor's place:
// the answer, keys typed before it, or something that only looks like one.
TEST(CursorAnswer, IsTakenOffTheKeysBeforeItOnlyInTheFormATerminalAnswers)
{
    struct Case {
        std::string bytes;
        bool taken;
        std::string left;  // the keys before it, when it is taken
        int row, column;
    };
    const Case cases[] = {
        {"\x1b[12;40R", true, "", 12, 40},
        {"ab\x1b[3;7R", true, "ab", 3, 7},
        {"\x1b[1;1R\x1b[24;80R", true, "\x1b[1;1R", 24, 80},
        {"\x1b[999999999999;1R", true, "", 99999, 1},
        {"\x1b[3;7", false, "", 0, 0},
        {"\x1b[3;7Rx", false, "", 0, 0},
        {"\x1b[;7R", false, "", 0, 0},
        {"\x1b[3;R", false, "", 0, 0},
        {"\x1b[3R", false, "", 0, 0},
        {"\x1b[1;2;3R", false, "", 0, 0},
        {"\x1b[ 3;7R", false, "", 0, 0},
        {"\x1b[-3;7R", false, "", 0, 0},
        {"\x1b[3;+7R", false, "", 0, 0},
        {"3;7R", false, "", 0, 0},
    };
    for (const Case& c : cases) {
        std::string bytes = c.bytes;
        int row = 0, column = 0;
        bool taken = take_cursor_answer(bytes, &row, &column);
        EXPECT_EQ(taken, c.taken) << c.bytes;
        EXPECT_EQ(bytes, c.taken ? c.left : c.bytes) << c.bytes;
        if (c.taken) {
            EXPECT_EQ(row, c.row) << c.bytes;
            EXPECT_EQ(column, c.column) << c.bytes;
        }
    }
}

}  // namespace
