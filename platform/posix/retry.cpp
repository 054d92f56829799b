#include "platform/posix/retry.h"

#include <unistd.h>

bool write_all(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t done = retry_interrupted([&] { return ::write(fd, data, size); });
        if (done < 0)
            return false;
        if (done == 0) {
            errno = EIO;
            return false;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}
