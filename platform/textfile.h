// Numbered text files. Lines written end with CR LF; a line read ends at a
// CR, with or without an LF after it (on POSIX a lone LF ends a line too);
// a Ctrl-Z ends the data. Files are opened exclusively. A failure gives a
// neutral result and nothing else.
#pragma once

#include <cstdint>
#include <string>

enum class ReadOutcome { line, end_of_data, failure };

struct LineRead {
    std::string text;
    ReadOutcome outcome;
};

bool file_open_input(int16_t number, const std::string& name);
// Creates the file or empties an existing one at once.
bool file_open_output(int16_t number, const std::string& name);
LineRead file_read_line(int16_t number);
// One write to the platform per call; nothing is held back.
bool file_write(int16_t number, const std::string& text);
bool file_new_line(int16_t number);
// An output file ends where the last write ended.
bool file_close(int16_t number);
