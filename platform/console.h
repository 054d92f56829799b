// Console services: a grid of character cells with a cursor, coloured text,
// line input and key polling. Text in and out is 8-bit text in the ANSI code
// page (Windows-1252 where the platform has none). No operation reports an
// error: a console call that fails is passed over.
#pragma once

#include <string>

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

// Moves the cursor to column 0 of the next row, scrolling on the bottom row.
void con_new_line();

// Reads one typed line with echo, Backspace and Enter; the line end is not
// part of the result. Extended keys and control codes are dropped.
std::string con_read_line();

// True when a key press is waiting; the key press is left waiting.
bool con_key_waiting();

// Blocks, without using the processor, until con_key_waiting() would be true.
void con_wait_for_key();

// Gives the console back as the user had it: the terminal's own mode and
// attributes where the platform needs that, the keyboard connection closed.
// Called on every end; safe to call more than once.
void con_finish();
