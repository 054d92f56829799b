#include "platform/portable/cell_grid.h"

#include <gtest/gtest.h>

namespace {

CellGrid grid_at(int row, int column, int width = 10, int height = 5)
{
    CellGrid grid;
    grid.width = width;
    grid.height = height;
    grid.row = row;
    grid.column = column;
    return grid;
}

int scrolls(const std::vector<GridStep>& steps)
{
    int count = 0;
    for (const GridStep& s : steps)
        count += s.kind == GridStep::scroll;
    return count;
}

TEST(CellGrid, ExactlyFullRowWrapsAtOnceAndANewLineLeavesOneEmptyRow)
{
    CellGrid grid = grid_at(1, 0);
    auto steps = grid_write(grid, 10);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].kind, GridStep::put);
    EXPECT_EQ(steps[0].row, 1);
    EXPECT_EQ(steps[0].count, 10u);
    EXPECT_EQ(grid.row, 2);
    EXPECT_EQ(grid.column, 0);
    EXPECT_FALSE(grid.scroll_pending);

    EXPECT_EQ(scrolls(grid_new_line(grid)), 0);
    EXPECT_EQ(grid.row, 3);  // row 2 stays empty
    EXPECT_EQ(grid.column, 0);
}

TEST(CellGrid, TextWrapsOntoFollowingRowsFromTheCursor)
{
    CellGrid grid = grid_at(0, 7);
    auto steps = grid_write(grid, 15);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].row, 0);
    EXPECT_EQ(steps[0].column, 7);
    EXPECT_EQ(steps[0].count, 3u);
    EXPECT_EQ(steps[1].row, 1);
    EXPECT_EQ(steps[1].column, 0);
    EXPECT_EQ(steps[1].first, 3u);
    EXPECT_EQ(steps[1].count, 10u);
    EXPECT_EQ(steps[2].row, 2);
    EXPECT_EQ(steps[2].count, 2u);
    EXPECT_EQ(grid.row, 2);
    EXPECT_EQ(grid.column, 2);
}

TEST(CellGrid, FullBottomRowDefersItsScrollToTheNextCharacter)
{
    CellGrid grid = grid_at(4, 0);
    EXPECT_EQ(scrolls(grid_write(grid, 10)), 0);
    EXPECT_TRUE(grid.scroll_pending);
    EXPECT_EQ(grid.row, 4);
    EXPECT_EQ(grid.column, 0);

    auto steps = grid_write(grid, 1);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].kind, GridStep::scroll);
    EXPECT_EQ(steps[1].kind, GridStep::put);
    EXPECT_EQ(steps[1].row, 4);
    EXPECT_EQ(steps[1].column, 0);
    EXPECT_FALSE(grid.scroll_pending);
    EXPECT_EQ(grid.column, 1);
}

TEST(CellGrid, FullBottomRowThenNewLineScrollsTwoRows)
{
    CellGrid grid = grid_at(4, 0);
    grid_write(grid, 10);
    EXPECT_EQ(scrolls(grid_new_line(grid)), 2);
    EXPECT_EQ(grid.row, 4);
    EXPECT_EQ(grid.column, 0);
    EXPECT_FALSE(grid.scroll_pending);
}

TEST(CellGrid, NewLineOnTheBottomRowScrollsOnce)
{
    CellGrid grid = grid_at(4, 3);
    EXPECT_EQ(scrolls(grid_new_line(grid)), 1);
    EXPECT_EQ(grid.row, 4);
    EXPECT_EQ(grid.column, 0);
}

TEST(CellGrid, LongTextOnTheBottomRowScrollsBeforeEachFurtherRow)
{
    CellGrid grid = grid_at(4, 5);
    auto steps = grid_write(grid, 25);  // 5 + 10 + 10: ends exactly at the edge
    EXPECT_EQ(scrolls(steps), 2);
    for (const GridStep& s : steps) {
        if (s.kind == GridStep::put) {
            EXPECT_EQ(s.row, 4);
        }
    }
    EXPECT_TRUE(grid.scroll_pending);
}

TEST(CellGrid, StepBackCrossesTheRowWrapAndTheDeferredScroll)
{
    CellGrid grid = grid_at(2, 0);
    EXPECT_TRUE(grid_step_back(grid));
    EXPECT_EQ(grid.row, 1);
    EXPECT_EQ(grid.column, 9);

    CellGrid bottom = grid_at(4, 0);
    grid_write(bottom, 10);
    EXPECT_TRUE(grid_step_back(bottom));
    EXPECT_EQ(bottom.row, 4);
    EXPECT_EQ(bottom.column, 9);
    EXPECT_FALSE(bottom.scroll_pending);

    CellGrid corner = grid_at(0, 0);
    EXPECT_FALSE(grid_step_back(corner));
}

TEST(CellGrid, ResizeKeepsTheCursorInside)
{
    CellGrid grid = grid_at(4, 9);
    grid_resize(grid, 5, 3);
    EXPECT_EQ(grid.row, 2);
    EXPECT_EQ(grid.column, 4);
}

}  // namespace
