// The child process on POSIX: one program started with one argument, its
// output and its error output into files created new, waited for within
// its limits, and ended with everything it started.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/portable/codepage.h"
#include "platform/portable/console_handover.h"
#include "platform/portable/program_end.h"
#include "platform/posix/child_process.h"
#include "platform/posix/interruption.h"
#include "platform/posix/names.h"
#include "platform/posix/reasons.h"
#include "platform/posix/retry.h"
#include "platform/posix/temporary_files.h"
#include "platform/system.h"

extern char** environ;

namespace {

struct ChildStart {
    const char* program;
    char* const* argv;
    int input;  // the descriptor that becomes standard input
    int output;  // the descriptor that becomes standard output
    int errors;  // the descriptor that becomes standard error
    int report;  // where the child writes errno when it cannot start the program
    sigset_t mask;  // the mask to run the program with
    pid_t parent;
    long long output_limit;  // 0: none
};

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
    for (int s : signals_defaulted_for_programs)
        if (!ignored_at_start(s))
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
        // The hard limit too, so that the program cannot raise it again
        // (unless it is root's: what it wrote past the limit is cut off).
        rlim_t wanted = static_cast<rlim_t>(start.output_limit) + 1;
        if (size.rlim_cur == RLIM_INFINITY || size.rlim_cur > wanted)
            size.rlim_cur = wanted;
        if (size.rlim_max == RLIM_INFINITY || size.rlim_max > wanted)
            size.rlim_max = wanted;
        setrlimit(RLIMIT_FSIZE, &size);
    }
    sigprocmask(SIG_SETMASK, &start.mask, nullptr);
    // The descriptors are never 0, 1 or 2 (sys_start): dup2 makes copies
    // without close-on-exec.
    if (dup2(start.input, STDIN_FILENO) >= 0 && dup2(start.output, STDOUT_FILENO) >= 0 &&
        dup2(start.errors, STDERR_FILENO) >= 0)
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

// Why a program that exists could not be started; shown is its name as
// the reason shows it.
std::string reason_not_started(const std::string& program, const std::string& shown, int error)
{
    if (error == EAGAIN)
        return shown + " cannot be started: the limit on running processes is reached";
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
            return shown + " cannot be started: its interpreter " + utf8_shown(interpreter) +
                   " does not exist";
    }
    return shown + " cannot be started: " + cause_of(error);
}

// The output files of the child, removed should this program end by a
// signal before the directory is released.
std::vector<std::string> kept_outputs;

// Creates an output file, new, as a regular file, and never through a
// link, and remembers it for removal should an ending signal come before
// the directory is released. -1 with errno when it cannot be created.
int create_output(const std::string& output_path)
{
    catch_ending_signals();
    sigset_t all, previous_mask;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous_mask);
    int output = retry_interrupted([&] {
        return ::open(output_path.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    });
    int error = errno;
    if (output >= 0 && remember_temporary_file(output_path.c_str()))
        kept_outputs.push_back(output_path);
    sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
    errno = error;
    return output;
}

// Whether the child's exec succeeded: the report pipe is closed by a
// successful exec and carries the errno of a failed one, then in error.
bool exec_succeeded(int report, int& error)
{
    int exec_error = 0;
    ssize_t got = retry_interrupted([&] { return ::read(report, &exec_error, sizeof exec_error); });
    if (got != static_cast<ssize_t>(sizeof exec_error))
        return true;
    error = exec_error;
    return false;
}

// Waits until the child ends (not yet reaped, so that its group is still
// there to end), an interrupting signal comes, or the time is up; shows the
// notice once when it is due. The signals wake it only while it sleeps.
RunOutcome wait_within_limits(pid_t child, long long began, const ChildLimits& limits,
                              const sigset_t& sleeping, InterruptWatch& interruption)
{
    bool noticed = false;
    for (;;) {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == child)
            return RunOutcome::ran;
        if (interruption.interrupted())
            return RunOutcome::interrupted;
        long long elapsed = monotonic_ms() - began;
        if (limits.time_limit_ms > 0 && elapsed >= limits.time_limit_ms)
            return RunOutcome::timed_out;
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
}

#ifdef __linux__
// The processes whose parent this one is now: what the child started and
// left, which came to this program as their subreaper.
std::vector<pid_t> own_children()
{
    std::vector<pid_t> children;
    visit_entries("/proc/self/task", [&](int, const char* task) {
        if (task[0] == '.')
            return false;
        std::string path = std::string("/proc/self/task/") + task + "/children";
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        char text[4096];
        ssize_t got = retry_interrupted([&] { return ::read(fd, text, sizeof text - 1); });
        ::close(fd);
        if (got <= 0)
            return false;
        text[got] = '\0';
        for (char* at = text; *at;) {
            char* end = nullptr;
            long pid = std::strtol(at, &end, 10);
            if (end == at)
                break;
            children.push_back(static_cast<pid_t>(pid));
            at = end;
        }
        return false;
    });
    return children;
}
#endif

// Ends whatever the child started that left its group (setsid ... &): as
// the subreaper, this program inherits each such orphan, and ends and reaps
// it, until none is left.
void end_descendants()
{
#ifdef __linux__
    for (int round = 0; round < 1000; ++round) {
        std::vector<pid_t> children = own_children();
        if (children.empty())
            break;
        for (pid_t pid : children)
            kill(pid, SIGKILL);
        for (pid_t pid : children)
            retry_interrupted([&] { return waitpid(pid, nullptr, 0); });
    }
#endif
}

// The child's group should this program be killed outright (SIGKILL), which
// no handler sees: a process of its own, forked once the group is there,
// waits on a pipe whose other end only this program holds. The system
// closes that end when this program ends; the watcher then ends the group.
// A byte on it says that the run has ended the group itself. (The child
// alone would die with this program anyway, PR_SET_PDEATHSIG, but not what
// it started in its group.)
struct GroupWatch {
    pid_t watcher = -1;
    int pipe_end = -1;
};

[[noreturn]] void watch_group(pid_t group, int pipe_end)
{
    // Nothing of this program's own: no handlers, no descriptor but the pipe.
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    sigemptyset(&ignored.sa_mask);
    for (int s = 1; s < NSIG; ++s)
        if (s != SIGKILL && s != SIGSTOP)
            sigaction(s, &ignored, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int kept = pipe_end;
#ifdef __linux__
    if (kept > 0)
        close_range(0, static_cast<unsigned>(kept) - 1, 0);
    close_range(static_cast<unsigned>(kept) + 1, ~0U, 0);
#else
    for (int fd = 0; fd < 4096; ++fd)
        if (fd != kept)
            ::close(fd);
#endif
    char told = 0;
    ssize_t got = retry_interrupted([&] { return ::read(kept, &told, 1); });
    if (got == 0)
        kill(-group, SIGKILL);
    _exit(0);
}

// Starts the watcher of the child's group; none where the system cannot
// start one (the run goes on, as safe as before).
GroupWatch start_group_watch(pid_t group)
{
    GroupWatch watch;
    int link[2];
    if (pipe2(link, O_CLOEXEC) != 0)
        return watch;
    sigset_t all, previous;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous);
    pid_t watcher = fork();
    if (watcher == 0)
        watch_group(group, link[0]);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    ::close(link[0]);
    if (watcher < 0) {
        ::close(link[1]);
        return watch;
    }
    watch.watcher = watcher;
    watch.pipe_end = link[1];
    return watch;
}

// The group is ended: the watcher leaves without a word, and is reaped.
void end_group_watch(GroupWatch& watch)
{
    if (watch.watcher < 0)
        return;
    char done = 1;
    (void)retry_interrupted([&] { return ::write(watch.pipe_end, &done, 1); });
    ::close(watch.pipe_end);
    retry_interrupted([&] { return waitpid(watch.watcher, nullptr, 0); });
    watch = GroupWatch{};
}

// The whole group goes with the child: nothing it started runs on alone.
// Then the child is reaped, and how it ended noted. The group's number
// stays the child's until it is reaped, so the watcher, told only now, can
// never end another group.
void end_child_group(pid_t child, GroupWatch& watch)
{
    kill(-child, SIGKILL);
    end_group_watch(watch);
    // Forgotten before the reaping, after which its number may be another's.
    remember_child_group(0);
    int status = 0;
    retry_interrupted([&] { return waitpid(child, &status, 0); });
    if (WIFEXITED(status))
        note_program_exit(static_cast<unsigned long>(WEXITSTATUS(status)));
    else if (WIFSIGNALED(status))
        note_program_signal(WTERMSIG(status));
    end_descendants();
}

// What the output of a child that ran says of its end: a listing cut short
// by a full disk reads as a junk listing, so the reason says why; one past
// the limit is refused.
RunOutcome check_output(int output, int errors, off_t error_size, const std::string& shown,
                        const ChildLimits& limits, std::string& reason)
{
    struct statvfs space {};
    if (fstatvfs(output, &space) == 0 && (geteuid() == 0 ? space.f_bfree : space.f_bavail) == 0)
        reason = "The disk is full, so the listing may be cut short";
    if (limits.output_limit > 0) {
        // Error output past the limit stopped the program there (SIGXFSZ):
        // what it wrote up to the limit is kept.
        if (error_size > limits.output_limit)
            (void)ftruncate(errors, limits.output_limit);
        struct stat written {};
        if (fstat(output, &written) == 0 && written.st_size > limits.output_limit) {
            reason = reason_output_limit(shown, limits.output_limit);
            // Kept for the user to read, at the size that was allowed.
            (void)ftruncate(output, limits.output_limit);
            return RunOutcome::output_too_large;
        }
    }
    return RunOutcome::ran;
}

}  // namespace

void forget_child_output()
{
    for (const std::string& path : kept_outputs)
        forget_temporary_file(path.c_str());
    kept_outputs.clear();
}

RunOutcome sys_run_and_wait(const std::string& program, const std::string& argument,
                            const std::string& output_file, const std::string& error_file,
                            const ChildLimits& limits, std::string& reason)
{
    forget_program_end();
    std::string program_path = program;
    const std::string shown = utf8_shown(program_path);
    if (program_path.empty() || !executable_file(program_path)) {
        reason = program_path.empty() ? "No program was named"
                                      : shown + " is not an executable file";
        return RunOutcome::not_started;
    }
    int input = retry_interrupted([] { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); });
    if (input < 0) {
        reason = shown + " cannot be started: /dev/null cannot be opened: " + cause_of(errno);
        return RunOutcome::not_started;
    }
    // Whatever stood under the output files' names is gone by now.
    forget_child_output();
    const std::string& output_path = output_file;
    const std::string& errors_path = error_file;
    int output = create_output(output_path);
    int errors = output < 0 ? -1 : create_output(errors_path);
    if (errors < 0) {
        reason = directory_reason(errno);
        ::close(input);
        if (output >= 0) {
            ::close(output);
            unlink(output_path.c_str());
        }
        return RunOutcome::output_not_created;
    }
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        reason = sentence(cause_of(errno));
        ::close(input);
        ::close(output);
        ::close(errors);
        unlink(output_path.c_str());
        unlink(errors_path.c_str());
        return RunOutcome::not_started;
    }
    std::string argument_utf8 = cp1252_to_utf8(argument);
    char* child_argv[] = {program_path.data(), argument_utf8.data(), nullptr};
#ifdef __linux__
    // What the child starts and leaves comes to this program, to be ended
    // with the child: a process that left the group too.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
#endif

    // The child is in a group of its own, so Ctrl+C, SIGTERM and SIGHUP come
    // to this program alone: they are noted, and the wait ends the child.
    // They and SIGCHLD are held back but while the wait sleeps.
    InterruptWatch interruption;
    sigset_t waited, previous_mask;
    sigemptyset(&waited);
    for (int s : interrupting_signals)
        sigaddset(&waited, s);
    struct sigaction child_action {}, old_child{};
    child_action.sa_handler = note_child;
    sigemptyset(&child_action.sa_mask);
    sigaction(SIGCHLD, &child_action, &old_child);
    sigaddset(&waited, SIGCHLD);
    sigprocmask(SIG_BLOCK, &waited, &previous_mask);
    sigset_t sleeping = previous_mask;
    for (int s : interrupting_signals)
        sigdelset(&sleeping, s);
    sigdelset(&sleeping, SIGCHLD);

    ChildStart start{program_path.c_str(), child_argv, input, output, errors,
                     report[1], sleeping, getpid(), limits.output_limit};

    con_hand_over();
    RunOutcome outcome = RunOutcome::not_started;
    int start_error = errno;
    long long began = monotonic_ms();
    // Any other signal that ends this program ends the child's group too
    // (remove_temporary_files_now): every signal is held back from the
    // child's start until its group is recorded, or one that came between
    // would leave the child running on alone.
    sigset_t all, running_mask;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &running_mask);
    pid_t child = start_child(start);
    if (child < 0)
        start_error = errno;
    if (child > 0) {
        setpgid(child, child);  // as the child does: whichever comes first
        remember_child_group(child);
    }
    sigprocmask(SIG_SETMASK, &running_mask, nullptr);
    ::close(report[1]);
    ::close(input);
    if (child > 0) {
        GroupWatch watch = start_group_watch(child);
        if (exec_succeeded(report[0], start_error))
            outcome = wait_within_limits(child, began, limits, sleeping, interruption);
        end_child_group(child, watch);
    }
    ::close(report[0]);
    struct stat said {};
    bool error_size_known = fstat(errors, &said) == 0;
    if (outcome == RunOutcome::ran)
        outcome = check_output(output, errors, error_size_known ? said.st_size : 0, shown, limits,
                               reason);
    bool said_nothing = error_size_known && said.st_size == 0;
    ::close(output);
    ::close(errors);
    sigaction(SIGCHLD, &old_child, nullptr);
    interruption.restore();
    sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
    con_take_back();

    if (outcome == RunOutcome::timed_out)
        reason = reason_time_limit(shown, limits.time_limit_ms);
    if (outcome == RunOutcome::not_started)
        reason = reason_not_started(program_path, shown, start_error);
    // Nothing of a program that never ran or did not finish is left, and no
    // error output where it wrote none.
    if (outcome == RunOutcome::not_started || outcome == RunOutcome::timed_out ||
        outcome == RunOutcome::interrupted) {
        unlink(output_path.c_str());
        unlink(errors_path.c_str());
    } else if (said_nothing) {
        unlink(errors_path.c_str());
    }
    return outcome;
}
