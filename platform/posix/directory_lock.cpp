// The directory's lock on POSIX: one run at a time in a directory, and who
// holds it when another run waits.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/sysmacros.h>
#endif
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/portable/codepage.h"
#include "platform/portable/console_handover.h"
#include "platform/posix/child_process.h"
#include "platform/posix/interruption.h"
#include "platform/posix/reasons.h"
#include "platform/posix/retry.h"
#include "platform/system.h"

namespace {

int directory_hold = -1;

void pause_briefly()
{
    timespec pause{0, 50 * 1000 * 1000};
    retry_interrupted([&] { return nanosleep(&pause, &pause); });
}

// Which process holds the flock on the file open as fd, where the system
// tells (Linux's /proc/locks): "process 1234 (python3)"; empty otherwise.
std::string lock_holder(int fd)
{
#ifndef __linux__
    (void)fd;
    return {};
#else
    struct stat held {};
    if (fstat(fd, &held) != 0)
        return {};
    FILE* locks = std::fopen("/proc/locks", "re");
    if (!locks)
        return {};
    std::string holder;
    char line[256];
    while (holder.empty() && std::fgets(line, sizeof line, locks)) {
        char kind[16] = {};
        int pid = 0;
        unsigned major_number = 0, minor_number = 0;
        unsigned long inode = 0;
        // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line has "->".
        if (std::sscanf(line, "%*d: %15s %*s %*s %d %x:%x:%lu", kind, &pid, &major_number,
                        &minor_number, &inode) == 5 &&
            std::strcmp(kind, "FLOCK") == 0 && pid != getpid() && inode == held.st_ino &&
            major_number == major(held.st_dev) && minor_number == minor(held.st_dev)) {
            holder = "process " + std::to_string(pid);
            std::string comm_path = "/proc/" + std::to_string(pid) + "/comm";
            if (FILE* comm = std::fopen(comm_path.c_str(), "re")) {
                char name[64] = {};
                if (std::fgets(name, sizeof name, comm)) {
                    std::string program = name;
                    if (!program.empty() && program.back() == '\n')
                        program.pop_back();
                    holder += " (" + utf8_shown(program) + ")";
                }
                std::fclose(comm);
            }
        }
    }
    std::fclose(locks);
    return holder;
#endif
}

}  // namespace

// The directory itself is locked (flock on a descriptor of "."): no lock
// file, so no name in it that anyone could have planted. Anyone who may
// read the directory can hold that lock too; the wait then names them.
DirectoryHold sys_hold_directory(int wait_ms, std::string& reason)
{
    if (directory_hold < 0) {
        directory_hold = retry_interrupted(
            [] { return ::open(".", O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC); });
        if (directory_hold < 0) {
            reason = "The directory cannot be locked: " + cause_of(errno);
            return DirectoryHold::failed;
        }
        struct stat info {};
        if (fstat(directory_hold, &info) == 0 && info.st_nlink == 0) {
            reason = "The current directory has been deleted";
            sys_release_directory();
            return DirectoryHold::failed;
        }
    }
    // While it waits the terminal is the user's, and Ctrl+C, SIGTERM and
    // SIGHUP end the wait as they end the encoder's run.
    bool handed_over = false;
    DirectoryHold hold = DirectoryHold::held;
    InterruptWatch interruption(wait_ms > 0);
    for (int waited = 0;; waited += 50) {
        if (interruption.interrupted()) {
            hold = DirectoryHold::interrupted;
            break;
        }
        if (flock(directory_hold, LOCK_EX | LOCK_NB) == 0)
            break;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            reason = "The directory cannot be locked: " + cause_of(errno);
            hold = DirectoryHold::failed;
            break;
        }
        if (waited >= wait_ms) {
            reason = lock_holder(directory_hold);
            hold = DirectoryHold::in_use;
            break;
        }
        if (!handed_over) {
            con_hand_over();
            handed_over = true;
        }
        pause_briefly();
    }
    interruption.restore();
    if (handed_over)
        con_take_back();
    return hold;
}

void sys_release_directory()
{
    forget_child_output();
    if (directory_hold >= 0) {
        ::close(directory_hold);
        directory_hold = -1;
    }
}
