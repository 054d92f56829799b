// What the three parts of the POSIX console share: the terminal's modes and
// signals (console_terminal.cpp), the screen (console_screen.cpp) and the
// keyboard with its line input (console_keyboard.cpp).
//
// The screen is standard output when that is a terminal; the keyboard is
// then standard input when that is a terminal too, read in raw mode.
// Otherwise the line comes from standard input, nothing waits for a key and
// the terminal is never asked anything; with standard output no terminal,
// the text goes there as plain lines and the errors and warnings go to
// standard error. A terminal that TERM calls dumb (or no TERM at all) gets
// plain text; one without colours, or NO_COLOR, no colour codes.
#pragma once

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/portable/cell_grid.h"
#include "platform/portable/console_colours.h"
#include "platform/portable/key_decoder.h"

struct Console {
    bool started = false;
    int out_fd = STDOUT_FILENO;  // where text goes now
    int diagnostics_fd = STDOUT_FILENO;  // where errors and warnings go
    int output_error = 0;  // why text for standard output was lost; 0: none
    // The cells written since the last line end, and the row that the last
    // line end closed: characters, so that a row written again shows them
    // as they were, whatever bytes made them.
    std::u32string row_cells;
    std::u32string last_row;
    bool terminal_output = false;  // false: plain lines, no escape sequences
    bool plain_terminal = false;  // plain lines, but to a terminal (TERM=dumb)
    bool colour_codes = false;  // terminal_output without NO_COLOR
    int keyboard_fd = -1;  // standard input, when it is a terminal
    bool raw = false;  // the run wants raw mode (false while a child runs)
    termios user_mode{};
    termios raw_mode{};
    CellGrid grid;
    int term_row = 0;  // where the terminal's own cursor is
    int term_column = 0;  // width when it waits to wrap
    ConsoleColours colours;
    std::string typed_ahead;  // keys read while asking for the cursor position
    std::string output;  // written out before every wait and at the end
    KeyDecoder keys;
    int reports_owed = 0;  // cursor positions asked for and not yet answered
};

extern Console console;

// What the signal handlers touch besides the terminal's modes above.
extern volatile sig_atomic_t raw_in_force;  // the terminal is in raw mode now
extern volatile sig_atomic_t resumed;  // a SIGCONT came; the main path catches up
extern volatile sig_atomic_t resized;  // a SIGWINCH came; the prompt's row is drawn again

// Modes and signals.
void enter_raw_mode();
void take_default_action(int signal_number);
// After a stop: the mode is the run's again (the SIGCONT handler saw to
// it); the colours and the cursor's place are taken afresh.
void catch_up_after_stop();

// The screen.
// Which kind of text the terminal on standard output takes, from TERM and
// NO_COLOR.
void choose_terminal_output();
// The first look at the screen: its size and the cursor's place.
void start_screen();
// Bytes for the screen, gathered until flush_output (before every wait).
void emit(const std::string& bytes);
// Writes cells (con_write's, already glyphs) at the cursor.
void write_cells(const std::u32string& cells);
void flush_output();
void emit_colours();
// The terminal's own colours again where colour codes were written: at
// once, from a signal handler (safe there), or at the end with everything
// still pending.
void reset_colours_now();
void finish_screen();
void find_cursor_again();
void rub_out_last_cell();
// After the terminal changed its size under the row in progress: that row
// written again from its start, for the new width. False where the
// terminal does not say where its cursor is: the caller then shows the row
// afresh.
bool rewrite_row_for_new_size();

// The keyboard.
// Waits until fd can be read; false on time-out, or when a signal came
// (a SIGCONT: the caller catches up first).
bool wait_readable(int fd, int timeout_ms);
// One byte from the keyboard before the deadline (an answer the terminal
// owes, or a key); false when none came by then or the keyboard is gone.
bool read_key_byte_before(std::chrono::steady_clock::time_point deadline, char* byte);
// Whether the bytes end with a cursor position answer, ESC [ row ; column R;
// where they do, it is taken off them, and its row and column (from 1) are
// given.
bool take_cursor_answer(std::string& bytes, int* row, int* column);
// At the end: keys read ahead but never used, back to the terminal.
void hand_back_typed_ahead();
// At the end, before that: cursor position answers still owed, waited for
// a while and read.
void collect_owed_answers();
