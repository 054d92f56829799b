// System calls that a signal handler may interrupt: repeated until they
// complete or fail for another reason than the interruption.
#pragma once

#include <cerrno>

template <class Call> auto retry_interrupted(Call call)
{
    auto result = call();
    while (result < 0 && errno == EINTR)
        result = call();
    return result;
}
