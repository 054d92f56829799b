// Case-blind file names on file systems that tell letter case apart.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/posix/names.h"

// Only A to Z change, whatever the locale, so the bytes of multi-byte UTF-8 characters pass
// through intact.
char ascii_lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string ascii_lower(std::string text)
{
    for (char& c : text)
        c = ascii_lower(c);
    return text;
}

// Letter case is folded for ASCII only: "README" equals "readme", but accented letters must match
// byte for byte. Folding never changes a length, so unequal sizes settle it early.
bool same_name_case_blind(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    return true;
}

namespace {

// A dangling symbolic link counts as EntryKind::any, because lstat looks at the link itself. The
// other kinds follow the link, must reach a regular file and refuse names that start with a dot.
// The name must not be empty.
bool is_kind(const std::string& path, const std::string& name, EntryKind kind)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 && errno != ELOOP)
        return false;  // not there at all
    if (kind == EntryKind::any)
        return true;
    if (name[0] == '.' || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return kind != EntryKind::plain_executable || access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool visit_entries(const char* path, bool (*visit)(int directory, const char* name, void* context),
                   void* context)
{
    return visit_entries_at(AT_FDCWD, path, visit, context);
}

bool visit_entries_at(int from, const char* path,
                      bool (*visit)(int directory, const char* name, void* context),
                      void* context)
{
    int fd = openat(from, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
#ifdef __linux__
    // getdents64 into a buffer here: opendir would allocate 32 KiB each time.
    alignas(8) char buffer[8192];
    bool read = true;
    for (;;) {
        ssize_t length = getdents64(fd, buffer, sizeof buffer);
        if (length <= 0) {
            read = length == 0;
            break;
        }
        bool done = false;
        for (ssize_t at = 0; at < length && !done;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            done = visit(fd, entry->d_name, context);
            at += entry->d_reclen;
        }
        if (done)
            break;
    }
    ::close(fd);
    return read;
#else
    DIR* dir = fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (dirent* entry = readdir(dir))
        if (visit(dirfd(dir), entry->d_name, context))
            break;
    closedir(dir);
    return true;
#endif
}

// Only the last component is matched case-blind: "docs/Readme.TXT" can find "docs/README.txt" but
// not "Docs/README.txt". Among several matches the first in directory order wins; an empty result
// means none.
std::string find_entry_case_blind(const std::string& path, EntryKind kind)
{
    std::size_t slash = path.rfind('/');
    std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty() || base == "." || base == "..")
        return {};
    // An exact match wins over one that differs in letter case, and is
    // found without reading the whole directory.
    if (is_kind(path, base, kind))
        return path;
    std::string found;
    visit_entries(directory.empty() ? "." : directory.c_str(), [&](int, const char* entry) {
        if (std::strlen(entry) != base.size())
            return false;  // most entries, at no cost
        std::string name = entry;
        if (name == base || !same_name_case_blind(name, base) ||
            !is_kind(directory + name, name, kind))
            return false;
        found = directory + name;
        return true;
    });
    return found;
}

std::string resolve_path(const std::string& name)
{
    std::string existing = find_entry_case_blind(name, EntryKind::any);
    return existing.empty() ? name : existing;
}

bool link_refused_in(const struct stat& directory, const struct stat& link)
{
    return link.st_uid != geteuid() && link.st_uid != 0 && writable_by_others(directory);
}

bool replacement_refused_in(const struct stat& directory, const struct stat& file)
{
    bool shared = (directory.st_mode & S_ISVTX) && (directory.st_mode & (S_IWOTH | S_IWGRP));
    return shared && file.st_uid != geteuid() && file.st_uid != directory.st_uid;
}

// A foreign owner counts as able to write whatever the mode says, since an owner can change it.
// Mode 0664 passes with the effective group and fails with another.
bool writable_by_others(const struct stat& info)
{
    if (info.st_uid != geteuid() && info.st_uid != 0)
        return true;
    // The user's own group counts as the user (Debian gives each user one).
    return (info.st_mode & S_IWOTH) || ((info.st_mode & S_IWGRP) && info.st_gid != getegid());
}

std::string owner_phrase(const struct stat& info)
{
    return "user " + std::to_string(info.st_uid);
}

std::string directory_phrase(const struct stat& directory)
{
    if (directory.st_mode & S_IWOTH)
        return "a directory that everyone may write";
    if (directory.st_uid != geteuid() && directory.st_uid != 0)
        return "a directory of " + owner_phrase(directory);
    return "a directory that other users may write";
}

bool executable_file(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}
