// Text files on POSIX. Exclusive access, which Windows has from its share
// modes, comes from an advisory lock (flock) that is tried, never waited
// for. Nothing is opened that could block: a pipe or a device under a file's
// name is refused before anything is read or written.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/portable/codepage.h"
#include "platform/portable/os_file.h"
#include "platform/posix/names.h"
#include "platform/posix/reasons.h"
#include "platform/posix/retry.h"
#include "platform/posix/temporary_files.h"
#include "platform/textfile.h"

// The encoder's Linux build ends its lines with LF alone.
const bool os_lone_lf_ends_line = true;

namespace {

// Opens an existing file for reading without waiting on a pipe or a device
// and without following a link; -1 with errno when that fails, and with
// errno EINVAL when it is not a regular file.
int open_regular(const std::string& path)
{
    int fd = retry_interrupted(
        [&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC); });
    if (fd < 0)
        return -1;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

bool write_all(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t done = retry_interrupted([&] { return ::write(fd, data, size); });
        if (done < 0)
            return false;
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

}  // namespace

OsFile os_open_input(const std::string& name, std::string& reason)
{
    std::string shown = cp1252_to_utf8(name);
    int fd = open_regular(resolve_path(name));
    if (fd < 0) {
        reason = errno == EINVAL ? shown + " is not a regular file"
                                 : shown + " cannot be opened: " + cause_of(errno);
        return no_os_file;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        reason = shown + " is held open by another program";
        ::close(fd);
        return no_os_file;
    }
    return fd;
}

long os_read_block(void* context, char* buffer, std::size_t size)
{
    int fd = static_cast<int>(*static_cast<OsFile*>(context));
    return static_cast<long>(retry_interrupted([&] { return ::read(fd, buffer, size); }));
}

void os_close(OsFile file)
{
    ::close(static_cast<int>(file));
}

namespace {

// What stands under the name to be replaced, checked before anything is
// created: the file to replace (a link's own target) and its status.
struct Replaced {
    std::string path;  // the file that the new one is moved over
    bool exists = false;
    struct stat info {};
    int held = -1;  // the earlier file, locked while it is replaced
};

bool examine(const std::string& shown, const std::string& path, Replaced& replaced,
             std::string& reason)
{
    replaced.path = path;
    struct stat entry {};
    if (lstat(path.c_str(), &entry) != 0) {
        if (errno == ENOENT)
            return true;
        reason = shown + " cannot be examined: " + cause_of(errno);
        return false;
    }
    if (S_ISLNK(entry.st_mode)) {
        char* target = realpath(path.c_str(), nullptr);
        if (!target) {
            reason = errno == ENOENT
                         ? shown + " is a link to a file that does not exist"
                         : shown + " is a link that cannot be followed: " + cause_of(errno);
            return false;
        }
        replaced.path = target;
        std::free(target);
    }
    replaced.exists = true;
    int fd = open_regular(replaced.path);
    if (fd < 0 && errno == EACCES) {
        // Not readable, but it may still be replaced: its status instead.
        if (lstat(replaced.path.c_str(), &replaced.info) != 0 || !S_ISREG(replaced.info.st_mode)) {
            reason = shown + " is not a regular file";
            return false;
        }
    } else if (fd < 0) {
        reason = errno == EINVAL ? shown + " is not a regular file"
                                 : shown + " cannot be examined: " + cause_of(errno);
        return false;
    } else {
        fstat(fd, &replaced.info);
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            reason = shown + " is held open by another program";
            return false;
        }
        replaced.held = fd;
    }
    // A read-only file is kept, as Windows keeps it.
    if (!(replaced.info.st_mode & S_IWUSR)) {
        reason = shown + " is read-only";
        return false;
    }
    return true;
}

}  // namespace

bool file_store(const std::string& name, const std::string& bytes, std::string& reason)
{
    std::string shown = cp1252_to_utf8(name);
    Replaced replaced;
    if (!examine(shown, resolve_path(name), replaced, reason)) {
        if (replaced.held >= 0)
            ::close(replaced.held);
        return false;
    }

    // From the temporary file's creation to its rename or removal no signal
    // is taken: one that ends the run is delivered once it is gone or in
    // place. Faults that cannot wait find it in the registry.
    sigset_t all, previous;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous);

    std::string temporary;
    int fd = -1;
    for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = temporary_name(replaced.path, attempt);
        fd = retry_interrupted([&] {
            return ::open(temporary.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        });
        if (fd < 0 && errno != EEXIST)
            break;
    }
    bool ok = fd >= 0;
    if (!ok)
        reason = directory_reason(errno);
    else
        remember_temporary_file(temporary.c_str());

    if (ok && !write_all(fd, bytes.data(), bytes.size())) {
        reason = shown + " cannot be written: " + cause_of(errno);
        ok = false;
    }
    if (ok && replaced.exists) {
        // The owner first: changing it may clear the set-id bits.
        if (replaced.info.st_uid != geteuid() || replaced.info.st_gid != getegid())
            (void)fchown(fd, replaced.info.st_uid, replaced.info.st_gid);
        fchmod(fd, replaced.info.st_mode & 07777);
    }
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        reason = shown + " cannot be written: " + cause_of(errno);
        ok = false;
    }
    if (ok && rename(temporary.c_str(), replaced.path.c_str()) != 0) {
        reason = shown + " cannot be replaced: " + cause_of(errno);
        ok = false;
    }
    if (fd >= 0) {
        if (!ok)
            unlink(temporary.c_str());
        forget_temporary_file(temporary.c_str());
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (replaced.held >= 0)
        ::close(replaced.held);
    return ok;
}
