// The rules of line input, shared by every backend and by every source of
// the line: a keyboard (the Windows console's or a terminal's) and a pipe or
// file on standard input. The backends keep the line and its echo; these
// rules decide what each typed character does to it.
#pragma once

#include <cstddef>
#include <string>

#include "platform/portable/line_reader.h"

inline constexpr std::size_t line_input_limit = 10000;  // code units kept

enum class LineAction {
    none,  // the character changes nothing
    append,  // keep it and echo it
    rub_out,  // drop the last character and blank its cell
    finish,  // the line is complete
    interrupt,  // Ctrl+C at a keyboard: the user leaves the program
    end_of_input,  // Ctrl+D on an empty line at a terminal: nothing to read
};

// Where the characters come from: only a keyboard has keys that leave.
struct LineSource {
    bool interrupt_key = false;  // Ctrl+C (3) leaves
    bool end_of_input_key = false;  // Ctrl+D (4) on an empty line leaves
    bool line_feed_finishes = false;  // a line ends at LF, too
};

// A Windows console gives a line feed for Ctrl+J, and for the Enter of a line
// typed before the program set its mode (Wine's console): both end the line.
inline constexpr LineSource windows_keyboard{true, false, true};
inline constexpr LineSource terminal_keyboard{true, true, false};
inline constexpr LineSource piped_input{false, false, true};

// What the character does to a line that holds length code units:
// Backspace (8) drops the last one; Enter (13) finishes, and so does a line
// feed (10) where the source says so; other codes below
// 32 change nothing; codes from 32 up are kept while the line holds fewer
// than line_input_limit.
LineAction line_action(const LineSource& source, std::size_t length, char32_t character);

// Reads one line from standard input when it is not a keyboard, by the same
// rules, in blocks: memory stays bounded however long the line is. The
// bytes are UTF-8 (terminals' text, converted to Windows-1252, a character
// it lacks to cp1252_no_character) when from_utf8 is set, else the ANSI
// code page itself. The line ends at CR,
// LF or the end of the data; what follows it is not read further. The end
// of the data before any byte is end_of_data; a failed read, failure.
LineRead read_piped_line(BlockSource source, void* context, bool from_utf8);

// The end of the prompt for a piped line: the line is written on the
// prompt's row as if typed (echo), and the row ends (new_line); a failed
// read gives failure_reason() as the reason. Returns the read's outcome.
ReadOutcome finish_piped_line(const LineRead& read, std::string& line, std::string& reason,
                              std::string (*failure_reason)(), void (*echo)(const std::string&),
                              void (*new_line)());
