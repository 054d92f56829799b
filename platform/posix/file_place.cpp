#include "platform/posix/file_place.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/portable/codepage.h"
#include "platform/posix/names.h"
#include "platform/posix/reasons.h"
#include "platform/posix/retry.h"

#ifndef O_PATH
#define O_PATH O_RDONLY  // where the system has none: a descriptor to walk from
#endif

namespace {

// More links than this on one way to a file is a loop, as the kernel counts.
constexpr int link_hops_limit = 40;

std::vector<std::string> path_parts(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        if (slash > start)
            parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

int open_directory_at(int directory, const char* name)
{
    return retry_interrupted([&] {
        return ::openat(directory, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    });
}

// The part of the way that was walked so far, and the next part, as a path.
std::string path_so_far(const Place& place, const std::string& part)
{
    const std::string& walked = place.directory_shown;
    if (walked.empty())
        return part;
    return walked + (walked.back() == '/' ? "" : "/") + part;
}

}  // namespace

bool find_place(const std::string& shown, const std::string& path, Place& place,
                std::string& reason)
{
    place.directory = open_directory_at(AT_FDCWD, ".");
    if (place.directory < 0) {
        reason = "The current directory cannot be opened: " + cause_of(errno);
        return false;
    }
    std::vector<std::string> rest = path_parts(path);
    std::reverse(rest.begin(), rest.end());  // the next part is at the back
    if (!path.empty() && path[0] == '/') {
        ::close(place.directory);
        place.directory = open_directory_at(AT_FDCWD, "/");
        place.directory_shown = "/";
    }
    int links = 0;
    while (!rest.empty()) {
        std::string part = rest.back();
        rest.pop_back();
        if (part == ".")
            continue;
        bool last = rest.empty();
        struct stat here {};
        fstat(place.directory, &here);
        place.steps.push_back({here, part});
        struct stat entry {};
        if (fstatat(place.directory, part.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && last && links == 0) {
                place.base = part;
                return true;
            }
            if (links == 0) {
                // A directory of the name as given, not one a link led to.
                reason = errno == ENOENT ? "The directory " + utf8_shown(path_so_far(place, part)) +
                                               " does not exist"
                                         : shown + " cannot be reached: " + cause_of(errno);
                return false;
            }
            reason = errno == ENOENT && last
                         ? shown + " is a link to a file that does not exist"
                         : shown + " is a link that cannot be followed: " + cause_of(errno);
            return false;
        }
        if (S_ISLNK(entry.st_mode)) {
            if (++links > link_hops_limit) {
                reason = shown + " is a link that cannot be followed: it leads round in a loop";
                return false;
            }
            if (link_refused_in(here, entry)) {
                reason = shown + " is a link that " + owner_phrase(entry) + " put in " +
                         directory_phrase(here) + ": it is not followed";
                return false;
            }
            std::string target(PATH_MAX, '\0');
            ssize_t length = readlinkat(place.directory, part.c_str(), target.data(), target.size());
            if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
                reason = shown + " is a link that cannot be followed: " +
                         cause_of(length < 0 ? errno : ENAMETOOLONG);
                return false;
            }
            target.resize(static_cast<std::size_t>(length));
            std::vector<std::string> parts = path_parts(target);
            rest.insert(rest.end(), parts.rbegin(), parts.rend());
            if (target[0] == '/') {
                ::close(place.directory);
                place.directory = open_directory_at(AT_FDCWD, "/");
                place.directory_shown = "/";
                if (place.directory < 0) {
                    reason = shown + " is a link that cannot be followed: " + cause_of(errno);
                    return false;
                }
            }
            if (rest.empty()) {
                reason = shown + " is not a regular file";
                return false;
            }
            continue;
        }
        if (last) {
            place.base = part;
            place.exists = true;
            place.info = entry;
            return true;
        }
        int next = open_directory_at(place.directory, part.c_str());
        if (next < 0) {
            if (links == 0 && errno == ENOTDIR)
                reason = utf8_shown(path_so_far(place, part)) + " is not a directory";
            else if (links == 0)
                reason = shown + " cannot be reached: " + cause_of(errno);
            else
                reason = shown + " is a link that cannot be followed: " + cause_of(errno);
            return false;
        }
        ::close(place.directory);
        place.directory = next;
        if (!place.directory_shown.empty() && place.directory_shown.back() != '/')
            place.directory_shown += '/';
        place.directory_shown += part;
    }
    reason = shown + " is not a regular file";
    return false;
}

std::string place_reason(const Place& place, int error)
{
    std::string reason = directory_reason(error);
    const std::string current = "The directory ";
    if (!place.directory_shown.empty() && reason.rfind(current, 0) == 0)
        reason.insert(current.size(), utf8_shown(place.directory_shown) + " ");
    return reason;
}

