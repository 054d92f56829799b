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
#include <vector>

#include "platform/portable/codepage.h"
#include "platform/portable/os_file.h"
#include "platform/posix/file_place.h"
#include "platform/posix/names.h"
#include "platform/posix/reasons.h"
#include "platform/posix/retry.h"
#include "platform/posix/temporary_files.h"
#include "platform/textfile.h"

// The encoder's Linux build ends its lines with LF alone.
const bool os_lone_lf_ends_line = true;

namespace {

// Whether two stats are of one file (or directory).
bool same_file(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens an existing file for reading without waiting on a pipe or a device
// and without following a link: what stands under the name is examined
// first and opened only when it is a regular file, and the file opened must
// be the one examined. -1 with errno when that fails, and with errno EINVAL
// when it is not a regular file.
int open_regular_at(int directory, const std::string& name)
{
    struct stat entry {};
    if (fstatat(directory, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    if (!S_ISREG(entry.st_mode)) {
        errno = S_ISLNK(entry.st_mode) ? ELOOP : EINVAL;
        return -1;
    }
    int fd = retry_interrupted([&] {
        return ::openat(directory, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    });
    if (fd < 0)
        return -1;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !same_file(info, entry)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

int open_regular(const std::string& path)
{
    return open_regular_at(AT_FDCWD, path);
}

}  // namespace

OsFile os_open_input(const std::string& name, std::string& reason, bool follow_links)
{
    std::string shown = utf8_shown(name);
    int fd = -1;
    if (follow_links) {
        Place place;
        if (!find_place(shown, resolve_path(name), place, reason))
            return no_os_file;
        if (!place.exists) {
            reason = shown + " cannot be opened: " + cause_of(ENOENT);
            return no_os_file;
        }
        fd = open_regular_at(place.directory, place.base);
    } else {
        fd = open_regular(resolve_path(name));
    }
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

long long os_file_size(OsFile file)
{
    struct stat info {};
    return fstat(static_cast<int>(file), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

namespace {

// The file to be replaced, checked before anything is created: a regular
// file, not read-only, and held while it is replaced. held is -1 when it
// cannot be read (it may still be replaced) or does not exist.
bool examine(const std::string& shown, Place& place, int& held, std::string& reason)
{
    held = -1;
    if (!place.exists)
        return true;
    if (!S_ISREG(place.info.st_mode)) {
        reason = shown + " is not a regular file";
        return false;
    }
    struct stat directory {};
    if (fstat(place.directory, &directory) == 0 &&
        replacement_refused_in(directory, place.info)) {
        reason = shown + " belongs to " + owner_phrase(place.info) + " in " +
                 directory_phrase(directory) + ": it is not replaced";
        return false;
    }
    int fd = open_regular_at(place.directory, place.base);
    if (fd < 0 && errno != EACCES) {
        reason = errno == EINVAL || errno == ELOOP
                     ? shown + " is not a regular file"
                     : shown + " cannot be examined: " + cause_of(errno);
        return false;
    }
    if (fd >= 0) {
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            reason = shown + " is held open by another program";
            return false;
        }
        held = fd;
    }
    // A read-only file is kept, as Windows keeps it.
    if (!(place.info.st_mode & S_IWUSR)) {
        reason = shown + " is read-only";
        return false;
    }
    return true;
}

}  // namespace

bool file_store(const std::string& name, const std::string& bytes, std::string& reason)
{
    std::string shown = utf8_shown(name);
    Place place;
    int held = -1;
    if (!find_place(shown, resolve_path(name), place, reason) ||
        !examine(shown, place, held, reason)) {
        if (held >= 0)
            ::close(held);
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
        temporary = temporary_name(place.base, attempt);
        fd = retry_interrupted([&] {
            return ::openat(place.directory, temporary.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                            0666);
        });
        if (fd < 0 && errno != EEXIST)
            break;
    }
    bool ok = fd >= 0;
    if (!ok)
        reason = place_reason(place, errno);
    else
        remember_temporary_file(place.directory, temporary.c_str());

    if (ok && !write_all(fd, bytes.data(), bytes.size())) {
        reason = shown + " cannot be written: " + cause_of(errno);
        ok = false;
    }
    if (ok && place.exists) {
        // The owner first: changing it may clear the set-id bits.
        if (place.info.st_uid != geteuid() || place.info.st_gid != getegid())
            (void)fchown(fd, place.info.st_uid, place.info.st_gid);
        fchmod(fd, place.info.st_mode & 07777);
    }
    // On the disk before it takes the name: after a power loss the name
    // holds the earlier file or the new one, never an empty one.
    if (ok && fsync(fd) != 0) {
        reason = shown + " cannot be written: " + cause_of(errno);
        ok = false;
    }
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        reason = shown + " cannot be written: " + cause_of(errno);
        ok = false;
    }
    if (ok && renameat(place.directory, temporary.c_str(), place.directory, place.base.c_str()) !=
                  0) {
        reason = shown + " cannot be replaced: " + cause_of(errno);
        ok = false;
    }
    if (fd >= 0) {
        if (!ok)
            unlinkat(place.directory, temporary.c_str(), 0);
        forget_temporary_file(place.directory, temporary.c_str());
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (held >= 0)
        ::close(held);
    return ok;
}

bool file_apart(const std::string& name, const std::vector<std::string>& others,
                std::string& reason)
{
    std::string shown = utf8_shown(name);
    Place place;
    std::string unfollowed;  // file_store gives that reason
    find_place(shown, resolve_path(name), place, unfollowed);
    struct stat current {};
    if (stat(".", &current) != 0)
        return true;
    for (const std::string& other : others) {
        const std::string& other_name = other;
        // A link on the way that passes through the other's name here.
        for (std::size_t i = 1; i < place.steps.size(); ++i) {
            const auto& [directory, entry] = place.steps[i];
            if (same_file(directory, current) && same_name_case_blind(entry, other_name)) {
                reason = shown + " leads to " + utf8_shown(other_name) + ": it is not replaced";
                return false;
            }
        }
        // A hard link: the same file under the other's name, in any letter case.
        if (!place.exists)
            continue;
        bool same = false;
        visit_entries(".", [&](int directory, const char* found) {
            struct stat info {};
            same = same_name_case_blind(found, other_name) &&
                   fstatat(directory, found, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                   same_file(info, place.info);
            return same;
        });
        if (same) {
            reason =
                shown + " is the same file as " + utf8_shown(other_name) + ": it is not replaced";
            return false;
        }
    }
    return true;
}

void file_remove_stale_temporaries(const std::string& name)
{
    auto remove_in = [](int from, const std::string& base) {
        visit_entries_at(from, ".", [&](int directory, const char* found) {
            struct stat info {};
            if (is_temporary_name_of(found, base) &&
                fstatat(directory, found, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(info.st_mode) && info.st_uid == geteuid())
                unlinkat(directory, found, 0);
            return false;
        });
    };
    bool here = name.find('/') == std::string::npos;
    if (here)
        remove_in(AT_FDCWD, name);  // a store here before the name was a link
    // Where the file really lives, through links and directories: beside it
    // are the temporary files a store there left (unless that was here).
    Place place;
    std::string ignored;
    if (!find_place(name, resolve_path(name), place, ignored))
        return;
    struct stat current {}, there {};
    bool swept = here && place.base == name && stat(".", &current) == 0 &&
                 fstat(place.directory, &there) == 0 && same_file(current, there);
    if (!swept)
        remove_in(place.directory, place.base);
}
