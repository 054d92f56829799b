#include "platform/posix/temporary_files.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstring>

namespace {

struct Slot {
    char path[PATH_MAX];
    volatile sig_atomic_t used;
};

Slot slots[4];

unsigned long clock_and_process()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<unsigned long>(now.tv_nsec) ^ (static_cast<unsigned long>(getpid()) << 12);
}

}  // namespace

unsigned long (*temporary_name_randomness)() = clock_and_process;

std::string temporary_name(const std::string& path, unsigned attempt)
{
    unsigned long mix = temporary_name_randomness() ^ (attempt * 2654435761u);
    const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix;
    for (int i = 0; i < 8; ++i, mix /= 36)
        suffix.push_back(digits[mix % 36]);
    return path + "." + suffix + ".tmp";
}

bool remember_temporary_file(const char* path)
{
    if (std::strlen(path) >= PATH_MAX)
        return false;
    for (Slot& slot : slots)
        if (!slot.used) {
            std::strcpy(slot.path, path);
            slot.used = 1;
            return true;
        }
    return false;
}

void forget_temporary_file(const char* path)
{
    for (Slot& slot : slots)
        if (slot.used && std::strcmp(slot.path, path) == 0)
            slot.used = 0;
}

void remove_temporary_files_now()
{
    for (Slot& slot : slots)
        if (slot.used) {
            unlink(slot.path);
            slot.used = 0;
        }
}
