#include "platform/portable/cell_grid.h"

#include <algorithm>

void grid_resize(CellGrid& grid, int width, int height)
{
    grid.width = std::max(width, 1);
    grid.height = std::max(height, 1);
    grid.row = std::clamp(grid.row, 0, grid.height - 1);
    grid.column = std::clamp(grid.column, 0, grid.width - 1);
}

void grid_adopt_cursor(CellGrid& grid, int row, int column)
{
    grid.row = row;
    grid.column = column;
    grid.scroll_pending = false;
    grid_resize(grid, grid.width, grid.height);
}

std::vector<GridStep> grid_write(CellGrid& grid, std::size_t cell_count)
{
    std::vector<GridStep> steps;
    std::size_t first = 0;
    while (first < cell_count) {
        if (grid.scroll_pending) {
            steps.push_back({GridStep::scroll});
            grid.scroll_pending = false;
        }
        std::size_t room = static_cast<std::size_t>(grid.width - grid.column);
        std::size_t count = std::min(room, cell_count - first);
        steps.push_back({GridStep::put, grid.row, grid.column, first, count});
        first += count;
        grid.column += static_cast<int>(count);
        if (grid.column == grid.width) {
            grid.column = 0;
            if (grid.row < grid.height - 1)
                ++grid.row;
            else
                grid.scroll_pending = true;
        }
    }
    return steps;
}

std::vector<GridStep> grid_new_line(CellGrid& grid)
{
    std::vector<GridStep> steps;
    grid.column = 0;
    if (grid.row < grid.height - 1 && !grid.scroll_pending) {
        ++grid.row;
        return steps;
    }
    if (grid.scroll_pending)
        steps.push_back({GridStep::scroll});
    steps.push_back({GridStep::scroll});
    grid.scroll_pending = false;
    return steps;
}

bool grid_step_back(CellGrid& grid)
{
    if (grid.scroll_pending) {
        // The cursor shows at column 0 of the bottom row, but the last cell
        // written is the bottom row's last.
        grid.scroll_pending = false;
        grid.column = grid.width - 1;
        return true;
    }
    if (grid.column > 0) {
        --grid.column;
        return true;
    }
    if (grid.row > 0) {
        --grid.row;
        grid.column = grid.width - 1;
        return true;
    }
    return false;
}
