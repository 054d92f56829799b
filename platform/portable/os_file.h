// What each text-file backend supplies to the numbered files of textfile.cpp:
// exclusive opens, block reads, writes and closes of a platform file,
// named by an opaque handle (a descriptor on POSIX, a HANDLE on Windows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

using OsFile = std::intptr_t;
inline constexpr OsFile no_os_file = -1;  // also Windows' INVALID_HANDLE_VALUE

// Opens a disk file so that no other process can open it meanwhile. For
// output a missing file is created and an existing one emptied at once,
// but only once the file is had, so that a file in use keeps its contents.
OsFile os_open_text_file(const std::string& name, bool output);

// A BlockSource for the line reader; context points at an OsFile.
long os_read_block(void* context, char* buffer, std::size_t size);

// All of size bytes at once; true when they were all written.
bool os_write(OsFile file, const char* data, std::size_t size);

// For an output file the file ends where writing ended; then it is released.
bool os_close(OsFile file, bool output);

// Whether a line feed that follows no carriage return ends a line.
extern const bool os_lone_lf_ends_line;
