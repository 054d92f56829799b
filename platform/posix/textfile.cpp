// Platform files for the numbered text files on POSIX. Exclusive access,
// which Windows has from its share modes, comes from an advisory lock
// (flock) that is tried, never waited for.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/names.h"
#include "platform/portable/os_file.h"

// The encoder's Linux build ends its lines with LF alone.
const bool os_lone_lf_ends_line = true;

OsFile os_open_text_file(const std::string& name, bool output)
{
    std::string path = resolve_path(name);
    int fd = ::open(path.c_str(), (output ? O_WRONLY | O_CREAT : O_RDONLY) | O_CLOEXEC, 0666);
    if (fd < 0)
        return no_os_file;
    // Emptied only once the lock is had, so that a file in use elsewhere
    // keeps its contents.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || (output && ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return no_os_file;
    }
    return fd;
}

long os_read_block(void* context, char* buffer, std::size_t size)
{
    int fd = static_cast<int>(*static_cast<OsFile*>(context));
    for (;;) {
        ssize_t got = ::read(fd, buffer, size);
        if (got < 0 && errno == EINTR)
            continue;
        return static_cast<long>(got);
    }
}

bool os_write(OsFile file, const char* data, std::size_t size)
{
    int fd = static_cast<int>(file);
    while (size > 0) {
        ssize_t done = ::write(fd, data, size);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

bool os_close(OsFile file, bool output)
{
    int fd = static_cast<int>(file);
    bool ok = true;
    if (output) {
        off_t end = lseek(fd, 0, SEEK_CUR);
        ok = end >= 0 && ftruncate(fd, end) == 0;
    }
    return ::close(fd) == 0 && ok;
}
