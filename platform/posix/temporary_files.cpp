#include "platform/posix/temporary_files.h"

#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstring>

namespace {

struct Slot {
    char path[PATH_MAX];
    volatile sig_atomic_t used;
};

Slot slots[4];

}  // namespace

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
