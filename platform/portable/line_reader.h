// Splits a file into lines as the text-file services define them, reading it
// in blocks of 128 bytes. Shared by every backend; the backend supplies the
// block reads.
#pragma once

#include <cstddef>
#include <string>

#include "platform/textfile.h"

inline constexpr std::size_t line_block_size = 128;

// Reads up to size bytes into buffer; returns the count, 0 at the end of the
// file, or a negative number on failure.
using BlockSource = long (*)(void* context, char* buffer, std::size_t size);

struct LineReader {
    BlockSource source = nullptr;
    void* context = nullptr;
    bool lone_lf_ends_line = false;  // the POSIX rule; on Windows an LF is data
    char block[line_block_size] = {};
    std::size_t length = 0;  // bytes held in block
    std::size_t position = 0;  // next unread byte in block
    bool ended = false;  // end of the file or a Ctrl-Z: no more data, ever
    bool failed = false;
};

// Sets up the reader and reads the first block at once. False when that
// first read fails.
bool line_reader_start(LineReader& reader, BlockSource source, void* context,
                       bool lone_lf_ends_line);

LineRead line_reader_next(LineReader& reader);
