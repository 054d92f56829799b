/*
 * Makes hard-to-guess names for temporary files and keeps a fixed table of files to unlink, with a
 * child process group to kill, should the run end early. Remembering fills a free slot and sets
 * its flag last; forgetting or removing clears the flag, which frees the slot. The removal uses no
 * heap and no locks, only the static table and system calls, so a signal handler can call it. A
 * remembered directory descriptor must stay open until its file is forgotten.
 */
#include "platform/posix/temporary_files.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "platform/posix/names.h"

namespace {

// The flags and directories apart from the names: a run that looks through
// the slots touches one page of memory, not one for each slot.
constexpr int slot_count = 4;
volatile sig_atomic_t slot_used[slot_count];
int slot_directory[slot_count];
char slot_name[slot_count][PATH_MAX];
volatile pid_t child_group = 0;

unsigned long clock_and_process()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<unsigned long>(now.tv_nsec) ^ (static_cast<unsigned long>(getpid()) << 12);
}

// NAME.xxxxxxxx.tmp
constexpr std::size_t mark_length = 8;
const char mark_digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
const std::string mark_end = ".tmp";

}  // namespace

unsigned long (*temporary_name_randomness)() = clock_and_process;

std::string temporary_name(const std::string& path, unsigned attempt)
{
    // Attempt 0 leaves the randomness as it is; later attempts change it, so a fixed source still
    // gives new names.
    unsigned long mix = temporary_name_randomness() ^ (attempt * 2654435761u);
    std::string suffix;
    // The lowest digit comes first: a mix of 144 gives 0, then 4, then zeros: "04000000".
    for (std::size_t i = 0; i < mark_length; ++i, mix /= 36)
        suffix.push_back(mark_digits[mix % 36]);
    return path + "." + suffix + mark_end;
}

bool is_temporary_name_of(const std::string& entry, const std::string& base)
{
    std::size_t dot = base.size();
    // The length is compared first, which keeps entry[dot] and the substrings in range.
    if (entry.size() != dot + 1 + mark_length + mark_end.size() ||
        !same_name_case_blind(entry.substr(0, dot), base) || entry[dot] != '.' ||
        entry.compare(entry.size() - mark_end.size(), mark_end.size(), mark_end) != 0)
        return false;
    // strchr also finds the terminating zero, so a zero byte is excluded by itself.
    for (std::size_t i = dot + 1; i < dot + 1 + mark_length; ++i)
        if (entry[i] == '\0' || !std::strchr(mark_digits, entry[i]))
            return false;
    return true;
}

bool remember_temporary_file(int directory, const char* name)
{
    // A name of exactly PATH_MAX bytes would leave no room for its terminator.
    if (std::strlen(name) >= PATH_MAX)
        return false;
    for (int i = 0; i < slot_count; ++i)
        if (!slot_used[i]) {
            slot_directory[i] = directory;
            std::strcpy(slot_name[i], name);
            slot_used[i] = 1;
            return true;
        }
    return false;
}

void forget_temporary_file(int directory, const char* name)
{
    for (int i = 0; i < slot_count; ++i)
        if (slot_used[i] && slot_directory[i] == directory && std::strcmp(slot_name[i], name) == 0)
            slot_used[i] = 0;
}

bool remember_temporary_file(const char* path)
{
    return remember_temporary_file(AT_FDCWD, path);
}

void forget_temporary_file(const char* path)
{
    forget_temporary_file(AT_FDCWD, path);
}

void remember_child_group(pid_t group)
{
    child_group = group;
}

void remove_temporary_files_now()
{
    // The child first: it may still be writing one of the files.
    if (child_group > 0) {
        // A negative number signals the whole group, grandchildren included.
        kill(-child_group, SIGKILL);
        child_group = 0;
    }
    for (int i = 0; i < slot_count; ++i)
        if (slot_used[i]) {
            unlinkat(slot_directory[i], slot_name[i], 0);
            slot_used[i] = 0;
        }
}
