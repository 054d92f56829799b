// System calls that a signal handler may interrupt, or that may do only
// part of their work: repeated until they complete or fail for another
// reason than the interruption.
#pragma once

#include <cerrno>
#include <cstddef>

template <class Call> auto retry_interrupted(Call call)
{
    auto result = call();
    while (result < 0 && errno == EINTR)
        result = call();
    return result;
}

// Writes all of data to fd; false when not all of it could be written,
// errno saying why (EIO for a write that made no progress). Safe in a
// signal handler.
bool write_all(int fd, const char* data, std::size_t size);
