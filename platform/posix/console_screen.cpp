// The POSIX console's screen. The cell grid of the Windows console is kept
// in a model (cell_grid) and every step of it is carried out with relative
// cursor moves, so that wrapping and the deferred scroll on the bottom row
// look as they do on Windows.
//
// Everything this backend sends a terminal, all of it from this file:
//   ESC [ fg ; bg m   the colours: fg 30-37 or 90-97, bg 40-47 or 100-107
//   ESC [ 0 m         the terminal's own colours again, at every end
//   ESC [ 6 n         where is the cursor? (answer: ESC [ row ; column R)
//   ESC [ n A         the cursor n rows up
//   ESC [ n C         the cursor n columns right
//   ESC [ J           erase from the cursor to the end of the screen
//   ESC [ ? 25 h      the cursor shown
//   CR, LF            column 0; the next row, scrolling on the bottom one
//   BS SP BS          a cell rubbed out where TERM calls the terminal dumb
// A terminal that TERM calls dumb, and output that is no terminal, get no
// escape sequence at all: plain text and LF (and there BS SP BS).
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/portable/codepage.h"
#include "platform/posix/console_parts.h"
#include "platform/posix/reasons.h"
#include "platform/posix/retry.h"

namespace {

const char attribute_reset[] = "\x1b[0m";
const char cursor_position_query[] = "\x1b[6n";
const char control_sequence[] = "\x1b[";  // how a sequence, and an answer, starts
const char cursor_shown[] = "\x1b[?25h";
const char erase_below[] = "\x1b[J";
const char plain_rub_out[] = "\b \b";

// Windows palette numbers have blue in bit 0, SGR colours red.
int sgr_base(int colour)
{
    return ((colour & 1) << 2) | (colour & 2) | ((colour & 4) >> 2);
}

std::string sgr(ConsoleColours colours)
{
    int fg = (colours.foreground & 8 ? 90 : 30) + sgr_base(colours.foreground);
    int bg = (colours.background & 8 ? 100 : 40) + sgr_base(colours.background);
    return control_sequence + std::to_string(fg) + ";" + std::to_string(bg) + "m";
}

std::string cursor_up(int rows)
{
    return control_sequence + std::to_string(rows) + "A";
}

std::string cursor_right(int columns)
{
    return control_sequence + std::to_string(columns) + "C";
}

constexpr int position_answer_ms = 300;  // terminals answer at once, or never

volatile sig_atomic_t reset_needed = 0;  // colour codes were written

// Output is gathered and written in one go before the program waits for
// anything (a key, the terminal's answer, a child) and at the end: the
// screen looks the same, with a fraction of the system calls.
constexpr std::size_t output_batch = 4096;

void refresh_size()
{
    winsize size{};
    if (ioctl(console.out_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        grid_resize(console.grid, size.ws_col, size.ws_row);
        if (console.term_row >= console.grid.height)
            console.term_row = console.grid.height - 1;
    }
}

// Asks the terminal where its cursor is. Key presses that arrive before the
// answer are kept for line input; a late answer to an earlier question,
// still owed, is passed by.
void read_cursor_position()
{
    if (!console.terminal_output || !console.raw)
        return;
    emit(cursor_position_query);
    flush_output();
    ++console.reports_owed;
    std::string answer;
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(position_answer_ms);
    for (;;) {
        char byte;
        if (!read_key_byte_before(deadline, &byte))
            break;
        answer.push_back(byte);
        int row = 0, column = 0;
        if (take_cursor_answer(answer, &row, &column)) {
            console.typed_ahead += answer;
            answer.clear();
            if (--console.reports_owed > 0)
                continue;  // the answer to an earlier question
            grid_adopt_cursor(console.grid, row - 1, column - 1);
            console.term_row = console.grid.row;
            console.term_column = console.grid.column;
            return;
        }
    }
    // No answer yet (it may still come, and is then passed by): take column
    // 0 of a row above the bottom, so that nothing is deferred that the
    // terminal would not defer.
    console.typed_ahead += answer;
    grid_adopt_cursor(console.grid, 0, 0);
    console.term_row = 0;
    console.term_column = 0;
    emit("\r");
}

void move_terminal_cursor(std::string& out, int row, int column)
{
    if (console.term_column != column) {
        out += '\r';
        console.term_column = 0;
    }
    if (row > console.term_row)
        out += std::string(static_cast<std::size_t>(row - console.term_row), '\n');
    else if (row < console.term_row)
        out += cursor_up(console.term_row - row);
    console.term_row = row;
    if (column > console.term_column)
        out += cursor_right(column - console.term_column);
    console.term_column = column;
}

void carry_out(std::string& out, const std::vector<GridStep>& steps, const std::u32string& cells)
{
    for (const GridStep& step : steps) {
        if (step.kind == GridStep::scroll) {
            move_terminal_cursor(out, console.grid.height - 1, 0);
            out += '\n';  // on the bottom row this scrolls one row
        } else {
            move_terminal_cursor(out, step.row, step.column);
            for (std::size_t i = step.first; i < step.first + step.count; ++i)
                append_utf8(out, cells[i]);
            console.term_column += static_cast<int>(step.count);
        }
    }
    move_terminal_cursor(out, console.grid.row, console.grid.column);
}

std::u32string cells_of(const std::string& text)
{
    std::u32string cells = console_characters(text);
    for (char32_t& cell : cells)
        cell = cell_glyph(cell);
    return cells;
}

std::string term_name()
{
    const char* term = std::getenv("TERM");
    return term == nullptr ? std::string() : std::string(term);
}

bool dumb_terminal()
{
    std::string term = term_name();
    return term.empty() || term == "dumb";
}

// Whether TERM names a terminal that shows colours. Without a terminfo
// database the names are known here: the families of colour emulators, and
// any name that says so; vt100, vt220 and their kin get no colour codes.
bool colour_terminal()
{
    std::string term = term_name();
    if (term.find("color") != std::string::npos || term.find("colour") != std::string::npos)
        return true;
    bool monochrome_variant = term.size() > 2 && term.compare(term.size() - 2, 2, "-m") == 0;
    if (term.find("-mono") != std::string::npos || monochrome_variant)
        return false;
    static const char* const families[] = {
        "xterm", "screen", "tmux", "rxvt", "linux", "konsole", "gnome", "vte", "putty",
        "alacritty", "kitty", "foot", "st", "ansi", "cygwin", "mintty", "wezterm", "iterm",
        "iTerm", "eterm", "Eterm", "contour", "ghostty", "terminology", "mlterm", "kterm",
        "aterm", "nsterm", "cons25", "pcansi", "wsvt25", "rio", "zutty", "ms-terminal"};
    for (const char* family : families) {
        std::string name = family;
        if (term.compare(0, name.size(), name) == 0 &&
            (term.size() == name.size() || term[name.size()] == '-'))
            return true;
    }
    return false;
}

bool colours_refused()
{
    const char* no_colour = std::getenv("NO_COLOR");
    return no_colour != nullptr && *no_colour != '\0';
}

}  // namespace

void choose_terminal_output()
{
    console.terminal_output = !dumb_terminal();
    console.plain_terminal = !console.terminal_output;
    console.colour_codes = console.terminal_output && colour_terminal() && !colours_refused();
}

void start_screen()
{
    refresh_size();
    // Keys typed ahead stay with the terminal, for the prompt or the
    // shell, unless the answer has to be read past them.
    if (console.keyboard_fd >= 0 && !wait_readable(console.keyboard_fd, 0))
        read_cursor_position();
    else
        emit("\r");
    emit(cursor_shown);
    emit_colours();
}

void flush_output()
{
    bool lost = console.out_fd == STDOUT_FILENO && console.output_error != 0;
    if (!lost && !write_all(console.out_fd, console.output.data(), console.output.size()) &&
        console.out_fd == STDOUT_FILENO)
        console.output_error = errno;
    console.output.clear();
}

void emit(const std::string& bytes)
{
    console.output += bytes;
    if (console.output.size() >= output_batch)
        flush_output();
}

void emit_colours()
{
    if (!console.colour_codes)
        return;
    reset_needed = 1;
    emit(sgr(console.colours));
}

void reset_colours_now()
{
    if (reset_needed)
        write_all(console.out_fd, attribute_reset, sizeof attribute_reset - 1);
}

void finish_screen()
{
    if (reset_needed)
        emit(attribute_reset);
    flush_output();
    reset_needed = 0;
}

// After something else had the terminal (a stop, a child program): the
// size and the cursor's place are taken afresh. The terminal is asked where
// its cursor is, but not while keys wait, which the answer would have to be
// read past; then the cursor goes back to column 0 of its row, where the
// terminal echoed those keys.
void find_cursor_again()
{
    refresh_size();
    if (console.typed_ahead.empty() && !wait_readable(console.keyboard_fd, 0)) {
        read_cursor_position();
    } else {
        grid_adopt_cursor(console.grid, console.grid.row, 0);
        console.term_column = 0;
        emit("\r");
    }
}

// A terminal that wraps its rows anew at a new width (tmux, VTE) leaves the
// cursor where the row's cells end at that width; one that cuts them (xterm)
// keeps the rows of the old width, with the cursor on the last one. Either
// way the row's first cell is found from where the terminal says its cursor
// is, and everything from there is written again.
bool rewrite_row_for_new_size()
{
    if (!console.terminal_output)
        return true;  // plain text: nothing was placed by position
    int old_width = console.grid.width;
    refresh_size();
    // Asked past keys typed meanwhile too (they are kept for the line): they
    // were typed at the old size, and no place but the terminal's own is
    // right now.
    read_cursor_position();
    if (console.reports_owed != 0)
        return false;  // no answer
    int width = console.grid.width;
    int cells = static_cast<int>(console.row_cells.size());
    bool wrapped_anew = console.grid.column == cells % width;
    int start = std::max(console.grid.row - cells / (wrapped_anew ? width : old_width), 0);
    std::string out;
    move_terminal_cursor(out, start, 0);
    out += erase_below;
    grid_adopt_cursor(console.grid, start, 0);
    emit(out);
    std::u32string row = console.row_cells;
    console.row_cells.clear();
    write_cells(row);
    return true;
}

void rub_out_last_cell()
{
    if (console.plain_terminal) {
        emit(plain_rub_out);
        return;
    }
    if (!console.terminal_output)
        return;
    refresh_size();
    grid_step_back(console.grid);
    std::string out;
    move_terminal_cursor(out, console.grid.row, console.grid.column);
    out += ' ';
    ++console.term_column;
    move_terminal_cursor(out, console.grid.row, console.grid.column);
    emit(out);
}

void con_set_colour(int foreground, int background)
{
    console.colours = colours_after(console.colours, foreground, background);
    // Set at once, as Windows sets the console's own attribute: text that a
    // child program writes takes it too.
    emit_colours();
}

void con_use_stream(ConStream stream)
{
    int fd = stream == ConStream::diagnostics ? console.diagnostics_fd : STDOUT_FILENO;
    if (fd == console.out_fd)
        return;
    flush_output();  // in order, where both streams go to one file
    console.out_fd = fd;
}

int con_width()
{
    if (!console.terminal_output && !console.plain_terminal)
        return 0;
    refresh_size();
    return console.grid.width;
}

bool con_output_complete(std::string& reason)
{
    flush_output();
    if (console.output_error == 0)
        return true;
    // A reader that has gone (| head) is nothing to tell: the end is quiet.
    if (console.output_error != EPIPE)
        reason = sentence(cause_of(console.output_error));
    return false;
}

void con_write(const std::string& text)
{
    write_cells(cells_of(text));
}

void write_cells(const std::u32string& cells)
{
    if (cells.empty())
        return;
    console.row_cells += cells;
    std::string out;
    if (!console.terminal_output) {
        for (char32_t c : cells)
            append_utf8(out, c);
        emit(out);
        return;
    }
    refresh_size();
    carry_out(out, grid_write(console.grid, cells.size()), cells);
    emit(out);
}

void con_new_line()
{
    console.last_row = console.row_cells;
    console.row_cells.clear();
    if (!console.terminal_output) {
        emit("\n");
        return;
    }
    refresh_size();
    std::string out;
    carry_out(out, grid_new_line(console.grid), std::u32string());
    emit(out);
}
