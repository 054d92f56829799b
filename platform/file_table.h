// The numbered open files that each text-file backend keeps, with the rules
// that do not depend on the platform: which opens may go ahead, and which
// numbers may be read or written.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "line_reader.h"
#include "textfile.h"

template <class Handle> struct NumberedFile {
    Handle handle{};
    bool output = false;
    LineReader reader;  // input files only
};

template <class Handle> using FileTable = std::map<int16_t, NumberedFile<Handle>>;

// A number that is not negative and not open, and a name that is not empty
// and holds no wildcard.
template <class Handle>
bool open_allowed(const FileTable<Handle>& table, int16_t number, const std::string& name)
{
    return number >= 0 && !name.empty() && name.find_first_of("*?") == std::string::npos &&
           table.find(number) == table.end();
}

template <class Handle> NumberedFile<Handle>* output_of(FileTable<Handle>& table, int16_t number)
{
    auto it = table.find(number);
    return it != table.end() && it->second.output ? &it->second : nullptr;
}

// Reads on a number that is not open for input fail.
template <class Handle> LineRead read_line_of(FileTable<Handle>& table, int16_t number)
{
    auto it = table.find(number);
    if (it == table.end() || it->second.output)
        return {std::string(), ReadOutcome::failure};
    return line_reader_next(it->second.reader);
}
