// Repeats a system call that a signal handler interrupted (EINTR).
#pragma once

#include <cerrno>

template <class F> auto retry_on_eintr(F f)
{
    for (;;) {
        auto result = f();
        if (!(result < 0 && errno == EINTR))
            return result;
    }
}
