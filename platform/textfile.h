// Text files. A line read ends at a CR, with or without an LF after it (on
// POSIX a lone LF ends a line too); a Ctrl-Z ends the data. Every file is
// checked to be a regular file before it is read or replaced, and is read
// exclusively. An operation that fails returns that it failed and, in
// reason, why in the user's words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class ReadOutcome { line, end_of_data, failure };

struct LineRead {
    std::string text;
    ReadOutcome outcome;
};

// An open input file, by the number the service handed out for it.
using TextInput = int16_t;
inline constexpr TextInput no_text_input = -1;

// A file of more than size_limit bytes is refused ("... is larger than N
// bytes"), and no more than that is ever read of it, should it grow.
TextInput file_open_input(const std::string& name, std::string& reason,
                          long long size_limit = -1);
LineRead file_read_line(TextInput file);
// Closing a file that is not open does nothing.
void file_close(TextInput file);

// Reads a whole file, checked and held as file_open_input does, into bytes,
// with no line rules: at most limit bytes, and a file longer than that is
// not read further (too_large). A Ctrl-Z is a byte like the others.
enum class LoadOutcome { loaded, too_large, failure };
LoadOutcome file_load(const std::string& name, std::size_t limit, std::string& bytes,
                      std::string& reason);

// Puts bytes in place as the file name, whole or not at all: they are
// written into a file created new and exclusively beside it, which is then
// moved over it; on any failure that file is removed and what stood under
// name is unchanged. A link at name stays a link: the file it points to is
// replaced. The earlier file's permissions (and owner, where allowed) carry
// over to the new one.
bool file_store(const std::string& name, const std::string& bytes, std::string& reason);

// False, with the reason, when the file that file_store(name) would replace
// is also reached by one of the other names in this directory, in any
// letter case: a link on the way passes through it, or it is the same file
// (a hard link). Then storing would write into that file, or its clean-up
// would take the stored one.
bool file_apart(const std::string& name, const std::vector<std::string>& others,
                std::string& reason);

// Removes what an earlier file_store(name) in this directory left when it was
// killed before it could clean up: its temporary files, the user's own only.
// Safe only while no other run can be storing there (sys_hold_directory).
void file_remove_stale_temporaries(const std::string& name);
