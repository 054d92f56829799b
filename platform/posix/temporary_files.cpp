#include "platform/posix/temporary_files.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "platform/posix/names.h"

namespace {

struct Slot {
    int directory;
    char name[PATH_MAX];
    volatile sig_atomic_t used;
};

Slot slots[4];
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
    unsigned long mix = temporary_name_randomness() ^ (attempt * 2654435761u);
    std::string suffix;
    for (std::size_t i = 0; i < mark_length; ++i, mix /= 36)
        suffix.push_back(mark_digits[mix % 36]);
    return path + "." + suffix + mark_end;
}

bool is_temporary_name_of(const std::string& entry, const std::string& base)
{
    std::size_t dot = base.size();
    if (entry.size() != dot + 1 + mark_length + mark_end.size() ||
        !same_name_case_blind(entry.substr(0, dot), base) || entry[dot] != '.' ||
        entry.compare(entry.size() - mark_end.size(), mark_end.size(), mark_end) != 0)
        return false;
    for (std::size_t i = dot + 1; i < dot + 1 + mark_length; ++i)
        if (entry[i] == '\0' || !std::strchr(mark_digits, entry[i]))
            return false;
    return true;
}

bool remember_temporary_file(int directory, const char* name)
{
    if (std::strlen(name) >= PATH_MAX)
        return false;
    for (Slot& slot : slots)
        if (!slot.used) {
            slot.directory = directory;
            std::strcpy(slot.name, name);
            slot.used = 1;
            return true;
        }
    return false;
}

void forget_temporary_file(int directory, const char* name)
{
    for (Slot& slot : slots)
        if (slot.used && slot.directory == directory && std::strcmp(slot.name, name) == 0)
            slot.used = 0;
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
        kill(-child_group, SIGKILL);
        child_group = 0;
    }
    for (Slot& slot : slots)
        if (slot.used) {
            unlinkat(slot.directory, slot.name, 0);
            slot.used = 0;
        }
}
