// Numbered text files on POSIX. Exclusive access, which Windows has from its
// share modes, comes from an advisory lock (flock) that is tried, never
// waited for.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "file_table.h"
#include "terminal-posix.h"
#include "textfile.h"

namespace {

constexpr std::size_t name_limit = 255;

FileTable<int> open_files;

long read_block(void* context, char* buffer, std::size_t size)
{
    int fd = *static_cast<int*>(context);
    for (;;) {
        ssize_t got = ::read(fd, buffer, size);
        if (got < 0 && errno == EINTR)
            continue;
        return static_cast<long>(got);
    }
}

int open_locked(const std::string& name, int flags)
{
    std::string path = resolve_path(name.substr(0, name_limit));
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool write_all(int fd, const char* data, std::size_t size)
{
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

}  // namespace

bool file_open_input(int16_t number, const std::string& name)
{
    if (!open_allowed(open_files, number, name))
        return false;
    int fd = open_locked(name, O_RDONLY);
    if (fd < 0)
        return false;
    auto& file = open_files[number];
    file.handle = fd;
    // The reader keeps a pointer to the descriptor inside the map's node,
    // which stays put while the file is open.
    if (!line_reader_start(file.reader, read_block, &file.handle, true)) {
        ::close(fd);
        open_files.erase(number);
        return false;
    }
    return true;
}

bool file_open_output(int16_t number, const std::string& name)
{
    if (!open_allowed(open_files, number, name))
        return false;
    // Emptied only once the lock is had, so that a file in use elsewhere
    // keeps its contents.
    int fd = open_locked(name, O_WRONLY | O_CREAT);
    if (fd < 0)
        return false;
    if (ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    auto& file = open_files[number];
    file.handle = fd;
    file.output = true;
    return true;
}

LineRead file_read_line(int16_t number)
{
    return read_line_of(open_files, number);
}

bool file_write(int16_t number, const std::string& text)
{
    auto* file = output_of(open_files, number);
    if (!file)
        return false;
    return write_all(file->handle, text.data(), text.size());
}

bool file_new_line(int16_t number)
{
    auto* file = output_of(open_files, number);
    if (!file)
        return false;
    return write_all(file->handle, "\r\n", 2);
}

bool file_close(int16_t number)
{
    auto it = open_files.find(number);
    if (it == open_files.end())
        return false;
    bool ok = true;
    if (it->second.output) {
        off_t end = lseek(it->second.handle, 0, SEEK_CUR);
        ok = end >= 0 && ftruncate(it->second.handle, end) == 0;
    }
    ok = ::close(it->second.handle) == 0 && ok;
    open_files.erase(it);
    return ok;
}
