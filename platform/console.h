// Console services: a grid of character cells with a cursor, coloured text,
// line input and key polling. Text in and out is 8-bit text in the ANSI code
// page (Windows-1252 where the platform has none); on POSIX, text written may
// also hold the system's names as sys_shown_text gives them, in UTF-8, whose
// sequences of several bytes show as their characters. No operation reports an
// error: a console call that fails is skipped and the operation goes on.
#pragma once

#include <string>

#include "platform/textfile.h"

// The Windows console palette numbers (bit 0 blue, bit 1 green, bit 2 red,
// bit 3 intensity) that the run uses, and the value that keeps a part.
inline constexpr int con_black = 0;
inline constexpr int con_dark_cyan = 3;
inline constexpr int con_dark_yellow = 6;
inline constexpr int con_light_grey = 7;
inline constexpr int con_light_cyan = 11;
inline constexpr int con_light_red = 12;
inline constexpr int con_keep_colour = -1;

// Prepares the console once at program start: the output handle, the
// keyboard connection, the input mode, the cursor shape. Colours start as
// light grey (7) on black (0), whatever the console showed before.
void con_start();

// Sets the colours of the text written from now on. A part outside 0 to 15
// keeps its current value (pass -1 to leave the background as it is).
void con_set_colour(int foreground, int background);

// Writes text at the cursor, cell by cell, wrapping at the right edge at
// once. Control codes are shown as one cell each, not acted upon.
void con_write(const std::string& text);

// The width of the screen in cells, for rows that break between words; 0
// where text goes to no screen (or, on Windows, where the console wraps it).
int con_width();

// Moves the cursor to column 0 of the next row, scrolling on the bottom row.
void con_new_line();

// Where text goes from now on when standard output is no terminal: the
// run's own lines to standard output, its errors and warnings to standard
// error (on POSIX). On a screen both are the screen.
enum class ConStream { report, diagnostics };
void con_use_stream(ConStream stream);

// Whether all the text meant for standard output so far has reached it;
// when not (a full disk, a device error), false and why. Writes out what is
// still pending first. A reader that has gone (a closed pipe) is false
// with no reason to tell: the process then ends quietly, as SIGPIPE ends a
// program, when it ends.
bool con_output_complete(std::string& reason);

// Reads one typed line with echo, Backspace and Enter into line; the line
// end is not part of it. Extended keys and other control codes are dropped;
// at most 10000 characters are kept. Ctrl+C at the keyboard leaves the
// program at once, as an interrupt would: exit code 130 on POSIX (death by
// SIGINT), 1 on Windows, where a Ctrl+C that arrives as a control event
// leaves too, and a line feed ends the line like Enter. When standard input
// is no keyboard, the line comes from it by the same rules. Where there is no line at all (on POSIX:
// Ctrl+D on an empty line, or standard input that ends before any byte),
// end_of_data; where standard input cannot be read, failure and why.
ReadOutcome con_read_line(std::string& line, std::string& reason);

// True when keys are read from a keyboard at the screen: standard input and
// standard output are both the terminal (the console on Windows). Then a
// line read is typed there and a key can be waited for; otherwise the line
// comes from standard input as it is and nothing waits for a key.
bool con_has_keyboard();

// Blocks, without using the processor, until a key press is waiting. On
// Windows the key press is left waiting; on POSIX it is read, all of it (an
// arrow key's whole sequence), so that nothing of it reaches the shell.
// Returns at once without a keyboard, or when standard output is no
// terminal. On Windows a Ctrl+C that arrives as a control event ends the
// wait too.
void con_wait_for_key();

// True when the window the program shows in closes as it ends, so that what
// it wrote last cannot be read afterwards: on Windows a console that no other
// process shares (the program was started by a double-click, not from a
// command window). Never on POSIX, where the terminal outlives the program.
bool con_window_closes_at_exit();

// Hands the console back as the user had it: the terminal's own mode and
// attributes where the platform needs that, the keyboard connection closed.
// Called on every end; safe to call more than once.
void con_finish();
