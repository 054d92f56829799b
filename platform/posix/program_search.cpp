// The program search on POSIX: a program the tool depends on, in the current
// directory or on the search path, and whether it may run on this user's say.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/portable/codepage.h"
#include "platform/portable/interpreter_command.h"
#include "platform/posix/names.h"
#include "platform/posix/reasons.h"
#include "platform/system.h"

namespace {

// Why a program found in the current directory, or in a directory of the
// search path that everyone may write, is not run on this user's say; empty
// when it may run.
std::string reason_not_to_run(const std::string& shown, const std::string& entry,
                              const struct stat& directory, bool in_current_directory)
{
    struct stat link {}, info {};
    if (lstat(entry.c_str(), &link) != 0)
        return {};
    if (stat(entry.c_str(), &info) != 0)
        return errno == ENOENT ? shown + " is a link to a file that does not exist"
                               : shown + " cannot be examined: " + cause_of(errno);
    if (!S_ISREG(info.st_mode))
        return shown + " is not a regular file";
    if (access(entry.c_str(), X_OK) != 0)
        return shown + " is not executable (chmod +x makes it so)";
    if (in_current_directory ? writable_by_others(directory)
                             : !(directory.st_mode & S_ISVTX))
        return shown + " is not run: other users may write in its directory";
    // A link is judged by its owner and by the file it leads to: its own
    // mode is no one's to use.
    if (S_ISLNK(link.st_mode)) {
        if (link.st_uid != geteuid() && link.st_uid != 0)
            return shown + " is not run: it is a link of " + owner_phrase(link);
        char* target = realpath(entry.c_str(), nullptr);
        std::string target_directory = target ? target : "";
        std::free(target);
        target_directory = target_directory.substr(0, target_directory.rfind('/') + 1);
        struct stat where {};
        if (target_directory.empty() || stat(target_directory.c_str(), &where) != 0 ||
            (writable_by_others(where) && !(where.st_mode & S_ISVTX)))
            return shown + " is not run: other users may write in the directory it leads to";
    }
    if (writable_by_others(info))
        return shown + " is not run: it is " +
               (info.st_uid != geteuid() && info.st_uid != 0 ? "owned by " + owner_phrase(info)
                                                             : "writable by other users");
    return {};
}

}  // namespace

std::string sys_find_program(const std::string& file_name, std::string& reason)
{
    reason.clear();
    const std::string& with_extension = file_name;
    std::string stem = command_word_of(with_extension);
    struct stat current {};
    stat(".", &current);
    for (const std::string& name : {stem, with_extension}) {
        std::string entry = find_entry_case_blind(name, EntryKind::any);
        struct stat info {};
        // A directory of that name does not count.
        if (entry.empty() || (stat(entry.c_str(), &info) == 0 && S_ISDIR(info.st_mode)))
            continue;
        std::string path = "./" + entry;
        reason = reason_not_to_run(utf8_shown(path), entry, current, true);
        return reason.empty() ? path : std::string();
    }
    const char* path = std::getenv("PATH");
    std::string command = ascii_lower(stem);
    std::string directories = path ? path : "";
    std::size_t start = 0;
    while (path) {
        std::size_t colon = directories.find(':', start);
        std::string directory = directories.substr(start, colon - start);
        if (!directory.empty()) {  // never the current directory by accident
            std::string candidate = directory + "/" + command;
            struct stat where {};
            if (executable_file(candidate)) {
                // In a directory that everyone may write, the file must be
                // safe from them: a sticky directory, and the file theirs to
                // change no more than the directory.
                if (stat(directory.c_str(), &where) == 0 && (where.st_mode & S_IWOTH))
                    reason = reason_not_to_run(utf8_shown(candidate), candidate, where, false);
                return reason.empty() ? candidate : std::string();
            }
        }
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return {};
}
