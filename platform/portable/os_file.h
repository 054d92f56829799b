// What each text-file backend supplies to the numbered input files of
// numbered_files.cpp: exclusive opens, block reads and closes of a platform
// file, named by an opaque handle (a descriptor on POSIX, a HANDLE on
// Windows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

using OsFile = std::intptr_t;
inline constexpr OsFile no_os_file = -1;  // also Windows' INVALID_HANDLE_VALUE

// Opens a regular disk file for reading so that no other process can open
// it meanwhile; nothing else is opened, and no open waits on a pipe or a
// device. no_os_file on failure, with the reason. With follow_links a link
// at the name is followed as a file to be replaced would be (the user's own
// link into a firmware tree); without, a link is no regular file.
OsFile os_open_input(const std::string& name, std::string& reason, bool follow_links = false);

// A BlockSource for the line reader; context points at an OsFile.
long os_read_block(void* context, char* buffer, std::size_t size);

void os_close(OsFile file);

// The size of an open file in bytes; -1 when it cannot be told.
long long os_file_size(OsFile file);

// Whether a line feed that follows no carriage return ends a line.
extern const bool os_lone_lf_ends_line;
