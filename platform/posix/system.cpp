// Process, environment and file-system services on POSIX.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#ifdef __linux__
#include <sys/prctl.h>
#include <sys/sysmacros.h>
#endif
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/portable/codepage.h"
#include "platform/portable/command_tail.h"
#include "platform/portable/console_handover.h"
#include "platform/console.h"
#include "platform/portable/interpreter_command.h"
#include "platform/system.h"
#include "platform/posix/names.h"
#include "platform/posix/reasons.h"
#include "platform/posix/retry.h"
#include "platform/posix/temporary_files.h"

extern char** environ;

namespace {

// Given back when memory runs out, so that the run can still say so and
// hand the terminal back. Mapped, not allocated: nothing touches its pages.
constexpr std::size_t memory_reserve_size = 256 * 1024;
void* memory_reserve = MAP_FAILED;

void out_of_memory()
{
    std::set_new_handler(nullptr);
    if (memory_reserve != MAP_FAILED)
        munmap(memory_reserve, memory_reserve_size);
    memory_reserve = MAP_FAILED;
    remove_temporary_files_now();
    con_finish();
    const char said[] = "There is not enough memory: the run ends, and nothing is written\n";
    ssize_t ignored = write(STDERR_FILENO, said, sizeof said - 1);
    (void)ignored;
    std::_Exit(1);
}

bool executable_file(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// Standard input, output and error open on /dev/null where they are
// closed, so that no file the tool opens lands on one of them.
void open_standard_descriptors()
{
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
            if (null >= 0 && null != fd) {
                dup2(null, fd);
                ::close(null);
            }
        }
}

}  // namespace

void sys_start(int argc, char** argv)
{
    open_standard_descriptors();
    if (memory_reserve == MAP_FAILED)
        memory_reserve = mmap(nullptr, memory_reserve_size, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    std::set_new_handler(out_of_memory);
    // A full disk or a file size limit shows as a failed write, not a signal.
    signal(SIGXFSZ, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            tail += ' ';
        tail += argv[i];
    }
    command_tail_keep(utf8_to_cp1252(tail, cp1252_no_character));
}

SystemFamily sys_family()
{
    return SystemFamily::posix;
}

std::string sys_environment(const std::string& name)
{
    std::string wanted = cp1252_to_utf8(name);
    if (wanted.empty() || wanted.find('=') != std::string::npos)
        return {};
    if (const char* value = std::getenv(wanted.c_str()))
        return utf8_to_cp1252(value);
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (equals &&
            same_name_case_blind(std::string(static_cast<const char*>(*entry), equals), wanted))
            return utf8_to_cp1252(equals + 1);
    }
    return {};
}

namespace {

// Why a program found in the current directory, or in a directory of the
// search path that everyone may write, is not run on this user's say; empty
// when it may run.
std::string refusal_of(const std::string& shown, const std::string& entry,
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
    if (writable_by_others(info) || (S_ISLNK(link.st_mode) && writable_by_others(link)))
        return shown + " is not run: it is " +
               (info.st_uid != geteuid() && info.st_uid != 0 ? "owned by " + owner_phrase(info)
                                                              : "writable by other users");
    return {};
}

}  // namespace

std::string sys_find_program(const std::string& file_name, std::string& refusal)
{
    refusal.clear();
    std::string with_extension = cp1252_to_utf8(file_name);
    std::string stem = command_word_of(with_extension);
    struct stat current {};
    stat(".", &current);
    for (const std::string& name : {stem, with_extension}) {
        std::string entry = find_entry_case_blind(name, EntryKind::any);
        struct stat info {};
        // A directory of that name does not count.
        if (entry.empty() || (stat(entry.c_str(), &info) == 0 && S_ISDIR(info.st_mode)))
            continue;
        std::string shown = "./" + entry;
        refusal = utf8_to_cp1252(refusal_of(shown, entry, current, true));
        return refusal.empty() ? utf8_to_cp1252(shown) : std::string();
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
                    refusal = utf8_to_cp1252(refusal_of(candidate, candidate, where, false));
                return refusal.empty() ? utf8_to_cp1252(candidate) : std::string();
            }
        }
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return {};
}

namespace {

struct ChildStart {
    const char* program;
    char* const* argv;
    int input;  // the descriptor that becomes standard input
    int output;  // the descriptor that becomes standard output
    int report;  // where the child writes errno when it cannot start the program
    sigset_t mask;  // the mask to run the program with
    pid_t parent;
    long long output_limit;  // 0: none
};

// The signals that end the wait for a child as an interruption, and the
// first of them that came.
constexpr int interrupting_signals[] = {SIGINT, SIGTERM, SIGHUP};
volatile sig_atomic_t interrupted_by = 0;
int ended_by = 0;  // the signal sys_end_interrupted ends the process by

void note_interruption(int signal_number)
{
    if (!interrupted_by)
        interrupted_by = signal_number;
}

void note_child(int) {}

// In the child, before exec: only calls that are safe there, and nothing
// that writes this process's memory, which a Linux child shares until exec.
// Its signals are unblocked first, before any call that could block.
int become_child(void* context)
{
    const ChildStart& start = *static_cast<const ChildStart*>(context);
    struct sigaction by_default {};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ, SIGCHLD})
        sigaction(s, &by_default, nullptr);
    // A group of its own, so that it and whatever it starts can be ended
    // together; and ended too should this program die without a word.
    setpgid(0, 0);
#ifdef __linux__
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != start.parent)
        _exit(127);
#endif
    if (start.output_limit > 0) {
        // A listing past the limit is refused anyway: it need not fill the disk.
        rlimit size{};
        getrlimit(RLIMIT_FSIZE, &size);
        rlim_t wanted = static_cast<rlim_t>(start.output_limit) + 1;
        if (size.rlim_cur == RLIM_INFINITY || size.rlim_cur > wanted) {
            size.rlim_cur = wanted;
            setrlimit(RLIMIT_FSIZE, &size);
        }
    }
    sigprocmask(SIG_SETMASK, &start.mask, nullptr);
    // The descriptors are never 0, 1 or 2 (sys_start): dup2 makes copies
    // without close-on-exec.
    if (dup2(start.input, STDIN_FILENO) >= 0 && dup2(start.output, STDOUT_FILENO) >= 0)
        execve(start.program, start.argv, environ);
    int error = errno;
    ssize_t ignored = write(start.report, &error, sizeof error);
    (void)ignored;
    _exit(127);
}

#if defined(__SANITIZE_ADDRESS__)
#define SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SANITIZED_BUILD 1
#endif
#endif

// Starts the child. On Linux it borrows this process's memory until its
// exec (clone with CLONE_VM | CLONE_VFORK on a stack of its own), which is
// measurably quicker than fork or posix_spawn; elsewhere, and under the
// address sanitizer, which cannot follow a child on a borrowed stack, it
// forks.
pid_t start_child(ChildStart& start)
{
#if defined(__linux__) && !defined(SANITIZED_BUILD)
    alignas(16) static char child_stack[64 * 1024];
    return clone(become_child, child_stack + sizeof child_stack, CLONE_VM | CLONE_VFORK | SIGCHLD,
                 &start);
#else
    pid_t child = fork();
    if (child == 0)
        become_child(&start);
    return child;
#endif
}

long long monotonic_ms()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::string seconds_phrase(int ms)
{
    int seconds = ms / 1000;
    return seconds == 1 ? "1 second" : std::to_string(seconds) + " seconds";
}

// Why a program that exists could not be started.
std::string start_failure(const std::string& program, int error)
{
    if (error == EAGAIN)
        return program + " cannot be started: the limit on running processes is reached";
    if (error == ENOENT && access(program.c_str(), F_OK) == 0) {
        // The file is there: what is missing is the interpreter its #! names.
        std::string interpreter;
        int fd = ::open(program.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        char head[256] = {};
        if (fd >= 0) {
            ssize_t got = ::read(fd, head, sizeof head - 1);
            ::close(fd);
            std::string line(head, got > 0 ? static_cast<std::size_t>(got) : 0);
            if (line.rfind("#!", 0) == 0) {
                std::size_t begin = line.find_first_not_of(" \t", 2);
                std::size_t end = line.find_first_of(" \t\n", begin);
                if (begin != std::string::npos)
                    interpreter = line.substr(begin, end - begin);
            }
        }
        if (!interpreter.empty())
            return program + " cannot be started: its interpreter " + interpreter +
                   " does not exist";
    }
    return program + " cannot be started: " + cause_of(error);
}

// The output file of the child, removed should this program end by a
// signal before the directory is released.
std::string kept_output;

}  // namespace

namespace {

std::string last_program_end;  // as sys_last_program_end tells it

}  // namespace

std::string sys_last_program_end()
{
    return last_program_end;
}

RunOutcome sys_run_and_wait(const std::string& program, const std::string& argument,
                            const std::string& output_file, const ChildLimits& limits,
                            std::string& reason)
{
    last_program_end.clear();
    std::string program_path = cp1252_to_utf8(program);
    if (program_path.empty() || !executable_file(program_path)) {
        reason = program_path.empty() ? "No program was named"
                                      : program_path + " is not an executable file";
        return RunOutcome::not_started;
    }
    int input = retry_interrupted([] { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); });
    if (input < 0) {
        reason = program_path + " cannot be started: /dev/null cannot be opened: " +
                 cause_of(errno);
        return RunOutcome::not_started;
    }
    // The output file is created here, new, as a regular file, and never
    // through a link: whatever stood under its name is gone by now. From
    // here on until the directory is released, a signal that ends this
    // program removes it.
    std::string output_path = cp1252_to_utf8(output_file);
    sigset_t all, previous_mask;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous_mask);
    int output = retry_interrupted([&] {
        return ::open(output_path.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    });
    if (output >= 0) {
        if (!kept_output.empty())
            forget_temporary_file(kept_output.c_str());
        kept_output = remember_temporary_file(output_path.c_str()) ? output_path : "";
    }
    sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
    if (output < 0) {
        reason = directory_reason(errno);
        ::close(input);
        return RunOutcome::output_not_created;
    }
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        reason = sentence(cause_of(errno));
        ::close(input);
        ::close(output);
        unlink(output_path.c_str());
        return RunOutcome::not_started;
    }
    std::string argument_utf8 = cp1252_to_utf8(argument);
    char* child_argv[] = {program_path.data(), argument_utf8.data(), nullptr};

    // The child is in a group of its own, so Ctrl+C, SIGTERM and SIGHUP come
    // to this program alone: they are noted, and the wait ends the child.
    // They and SIGCHLD are held back but while the wait sleeps.
    sigset_t waited;
    sigemptyset(&waited);
    struct sigaction noting {}, old_actions[3]{}, child_action{}, old_child{};
    noting.sa_handler = note_interruption;
    sigemptyset(&noting.sa_mask);
    for (int i = 0; i < 3; ++i) {
        sigaddset(&waited, interrupting_signals[i]);
        sigaction(interrupting_signals[i], &noting, &old_actions[i]);
    }
    child_action.sa_handler = note_child;
    sigemptyset(&child_action.sa_mask);
    sigaction(SIGCHLD, &child_action, &old_child);
    sigaddset(&waited, SIGCHLD);
    interrupted_by = 0;
    sigprocmask(SIG_BLOCK, &waited, nullptr);
    sigset_t sleeping = previous_mask;
    for (int s : interrupting_signals)
        sigdelset(&sleeping, s);
    sigdelset(&sleeping, SIGCHLD);

    ChildStart start{program_path.c_str(), child_argv, input, output, report[1],
                     sleeping, getpid(), limits.output_limit};

    con_hand_over();
    RunOutcome outcome = RunOutcome::not_started;
    int start_error = errno;
    long long began = monotonic_ms();
    pid_t child = start_child(start);
    if (child < 0)
        start_error = errno;
    ::close(report[1]);
    ::close(input);
    if (child > 0) {
        setpgid(child, child);  // as the child does: whichever comes first
        remember_child_group(child);
        // Closed by a successful exec; the errno of a failed one otherwise.
        int exec_error = 0;
        ssize_t got =
            retry_interrupted([&] { return ::read(report[0], &exec_error, sizeof exec_error); });
        if (got == static_cast<ssize_t>(sizeof exec_error))
            start_error = exec_error;
        else
            outcome = RunOutcome::ran;
        bool noticed = false;
        while (outcome == RunOutcome::ran) {
            // Ended, but not yet reaped: its group is still there to end.
            siginfo_t info{};
            if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == child)
                break;
            if (interrupted_by) {
                ended_by = interrupted_by;
                outcome = RunOutcome::interrupted;
                break;
            }
            long long elapsed = monotonic_ms() - began;
            if (limits.time_limit_ms > 0 && elapsed >= limits.time_limit_ms) {
                outcome = RunOutcome::timed_out;
                break;
            }
            if (limits.notice && !noticed && elapsed >= limits.notice_after_ms) {
                noticed = true;
                limits.notice();
                con_hand_over();  // shown now
            }
            long long sleep_ms = 1000;
            if (limits.time_limit_ms > 0)
                sleep_ms = std::min(sleep_ms, limits.time_limit_ms - elapsed);
            if (limits.notice && !noticed)
                sleep_ms = std::min(sleep_ms, limits.notice_after_ms - elapsed);
            sleep_ms = std::max(sleep_ms, 1LL);
            timespec pause{static_cast<time_t>(sleep_ms / 1000),
                           static_cast<long>(sleep_ms % 1000) * 1000000};
            pselect(0, nullptr, nullptr, nullptr, &pause, &sleeping);
        }
        // The whole group goes with it: nothing it started runs on alone.
        kill(-child, SIGKILL);
        int status = 0;
        retry_interrupted([&] { return waitpid(child, &status, 0); });
        if (WIFEXITED(status))
            last_program_end = "exit status " + std::to_string(WEXITSTATUS(status));
        else if (WIFSIGNALED(status))
            last_program_end = "signal " + std::to_string(WTERMSIG(status));
        remember_child_group(0);
    }
    ::close(report[0]);
    // A listing cut short by a full disk reads as a junk listing: say why.
    struct statvfs space {};
    if (outcome == RunOutcome::ran && fstatvfs(output, &space) == 0 &&
        (geteuid() == 0 ? space.f_bfree : space.f_bavail) == 0)
        reason = "The disk is full, so the listing may be cut short";
    if (outcome == RunOutcome::ran && limits.output_limit > 0) {
        struct stat written {};
        if (fstat(output, &written) == 0 && written.st_size > limits.output_limit) {
            outcome = RunOutcome::output_too_large;
            reason = program_path + " wrote more than " + std::to_string(limits.output_limit) +
                     " bytes";
        }
    }
    ::close(output);
    sigaction(SIGCHLD, &old_child, nullptr);
    for (int i = 0; i < 3; ++i)
        sigaction(interrupting_signals[i], &old_actions[i], nullptr);
    sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
    con_take_back();

    if (outcome == RunOutcome::timed_out)
        reason = program_path + " did not end within " + seconds_phrase(limits.time_limit_ms) +
                 ": it was ended";
    if (outcome == RunOutcome::not_started)
        reason = start_failure(program_path, start_error);
    // Nothing of a program that never ran or did not finish is left.
    if (outcome == RunOutcome::not_started || outcome == RunOutcome::timed_out ||
        outcome == RunOutcome::interrupted)
        unlink(output_path.c_str());
    return outcome;
}

// An exit code, not death by the signal: a shell script that ran this
// program sees how it ended and goes on with its own handling, as it does
// for a program that catches Ctrl+C and ends.
void sys_end_interrupted()
{
    sys_end(static_cast<uint32_t>(128 + (ended_by ? ended_by : SIGINT)));
}

std::string sys_argument_bytes(const std::string& argument)
{
    return cp1252_to_utf8(argument);
}

std::string sys_argument_text(const std::string& bytes)
{
    return utf8_to_cp1252(bytes);
}

std::string file_find(const std::string& name)
{
    std::string entry = find_entry_case_blind(cp1252_to_utf8(name), EntryKind::plain_file);
    std::size_t slash = entry.rfind('/');
    return utf8_to_cp1252(slash == std::string::npos ? entry : entry.substr(slash + 1));
}

bool file_remove(const std::string& name, std::string& reason)
{
    std::string path = cp1252_to_utf8(name);
    for (;;) {
        std::string entry = find_entry_case_blind(path, EntryKind::any);
        if (entry.empty())
            return true;
        struct stat info {};
        if (lstat(entry.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            reason = entry + " is a directory";
            return false;
        }
        if (unlink(entry.c_str()) != 0 && errno != ENOENT) {
            reason = directory_reason(errno);
            return false;
        }
    }
}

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
                    holder += " (" + program + ")";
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
    struct sigaction noting {}, old_actions[3]{};
    noting.sa_handler = note_interruption;
    sigemptyset(&noting.sa_mask);
    interrupted_by = 0;
    for (int i = 0; i < 3 && wait_ms > 0; ++i)
        sigaction(interrupting_signals[i], &noting, &old_actions[i]);
    for (int waited = 0;; waited += 50) {
        if (interrupted_by) {
            ended_by = interrupted_by;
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
    for (int i = 0; i < 3 && wait_ms > 0; ++i)
        sigaction(interrupting_signals[i], &old_actions[i], nullptr);
    if (handed_over)
        con_take_back();
    return hold;
}

void sys_release_directory()
{
    if (!kept_output.empty()) {
        forget_temporary_file(kept_output.c_str());
        kept_output.clear();
    }
    if (directory_hold >= 0) {
        ::close(directory_hold);
        directory_hold = -1;
    }
}

void sys_end(uint32_t exit_code)
{
    con_finish();
    std::_Exit(static_cast<int>(exit_code));
}
