// The console's cursor model: a grid of width x height cells, text placed
// cell by cell from the cursor, wrapping at the right edge at once, and the
// scroll that the bottom row calls for deferred until the next character or
// line end. The backends turn the steps into screen-buffer calls (Windows)
// or escape sequences (terminals).
#pragma once

#include <cstddef>
#include <vector>

struct CellGrid {
    int width = 80;
    int height = 25;
    int row = 0;
    int column = 0;
    bool scroll_pending = false;
};

struct GridStep {
    enum Kind { scroll, put } kind;
    // put: cells [first, first + count) of the text go to row, column onwards
    int row = 0;
    int column = 0;
    std::size_t first = 0;
    std::size_t count = 0;
};

// Fits the grid to a new size, keeping the cursor inside it.
void grid_resize(CellGrid& grid, int width, int height);

// Takes a cursor position that the console reports (after a child program
// wrote to it, or at start): a scroll that was deferred no longer applies,
// and the position is kept inside the grid.
void grid_adopt_cursor(CellGrid& grid, int row, int column);

// Places cell_count cells at the cursor and moves it past them. Scroll steps
// move the whole grid up one row; the new bottom row is blank.
std::vector<GridStep> grid_write(CellGrid& grid, std::size_t cell_count);

// Column 0 of the next row; on the bottom row one scroll, two when a scroll
// was pending.
std::vector<GridStep> grid_new_line(CellGrid& grid);

// The cell that Backspace blanks: the one before the cursor, stepping back
// across a row wrap. The cursor moves onto it. No step when at the top left.
bool grid_step_back(CellGrid& grid);
