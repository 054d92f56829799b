// Process, environment and file-system services on POSIX.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

// The child being waited for, so that a signal that ends this program ends
// it too instead of leaving it running on its own.
volatile pid_t running_child = 0;
struct sigaction ending_actions[2];
constexpr int ending_signals[2] = {SIGTERM, SIGHUP};

void end_child_too(int signal_number)
{
    remove_temporary_files_now();
    if (running_child > 0)
        kill(running_child, signal_number);
    // Then whatever this program does on that signal (the terminal's mode
    // given back): the signal is delivered again once this handler returns.
    for (int i = 0; i < 2; ++i)
        if (ending_signals[i] == signal_number)
            sigaction(signal_number, &ending_actions[i], nullptr);
    raise(signal_number);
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

std::string sys_find_program(const std::string& file_name)
{
    std::string with_extension = cp1252_to_utf8(file_name);
    std::string stem = command_word_of(with_extension);
    for (const std::string& name : {stem, with_extension}) {
        std::string entry = find_entry_case_blind(name, EntryKind::plain_executable);
        if (!entry.empty())
            return utf8_to_cp1252("./" + entry);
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
            if (executable_file(candidate))
                return utf8_to_cp1252(candidate);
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
    int output;  // the descriptor that becomes standard output
    int report;  // where the child writes errno when it cannot start the program
    sigset_t mask;  // the mask to run the program with
};

// In the child, before exec: only calls that are safe there, and nothing
// that writes this process's memory, which a Linux child shares until exec.
// Its signals are unblocked first, before any call that could block.
int become_child(void* context)
{
    const ChildStart& start = *static_cast<const ChildStart*>(context);
    struct sigaction by_default {};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ})
        sigaction(s, &by_default, nullptr);
    sigprocmask(SIG_SETMASK, &start.mask, nullptr);
    // The output descriptor is never 0, 1 or 2 (sys_start): dup2 makes a
    // copy without close-on-exec.
    if (dup2(start.output, STDOUT_FILENO) >= 0)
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

}  // namespace

RunOutcome sys_run_and_wait(const std::string& program, const std::string& argument,
                            const std::string& output_file, std::string& reason)
{
    std::string program_path = cp1252_to_utf8(program);
    if (program_path.empty() || !executable_file(program_path)) {
        reason = program_path.empty() ? "No program was named"
                                      : program_path + " is not an executable file";
        return RunOutcome::not_started;
    }
    // The output file is created here, new, as a regular file, and never
    // through a link: whatever stood under its name is gone by now.
    std::string output_path = cp1252_to_utf8(output_file);
    int output = retry_interrupted([&] {
        return ::open(output_path.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    });
    if (output < 0) {
        reason = directory_reason(errno);
        return RunOutcome::output_not_created;
    }
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        reason = sentence(cause_of(errno));
        ::close(output);
        unlink(output_path.c_str());
        return RunOutcome::not_started;
    }
    std::string argument_utf8 = cp1252_to_utf8(argument);
    char* child_argv[] = {program_path.data(), argument_utf8.data(), nullptr};

    // Like system(): Ctrl+C and Ctrl+\ stop the child, not this program,
    // and the child starts with default handling of them.
    struct sigaction ignore {
    }, old_int{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);

    // Held back until the child's pid is known to the handler.
    sigset_t ending, previous_mask;
    sigemptyset(&ending);
    for (int i = 0; i < 2; ++i) {
        sigaddset(&ending, ending_signals[i]);
        struct sigaction forward {};
        forward.sa_handler = end_child_too;
        sigemptyset(&forward.sa_mask);
        sigaction(ending_signals[i], &forward, &ending_actions[i]);
    }
    sigprocmask(SIG_BLOCK, &ending, &previous_mask);

    ChildStart start{program_path.c_str(), child_argv, output, report[1], previous_mask};
    for (int s : ending_signals)
        sigdelset(&start.mask, s);

    con_hand_over();
    RunOutcome outcome = RunOutcome::not_started;
    int start_error = errno;
    pid_t child = start_child(start);
    if (child < 0)
        start_error = errno;
    ::close(report[1]);
    ::close(output);
    if (child > 0) {
        running_child = child;
        sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
        // Closed by a successful exec; the errno of a failed one otherwise.
        int exec_error = 0;
        ssize_t got =
            retry_interrupted([&] { return ::read(report[0], &exec_error, sizeof exec_error); });
        int status = 0;
        retry_interrupted([&] { return waitpid(child, &status, 0); });
        if (got == static_cast<ssize_t>(sizeof exec_error))
            start_error = exec_error;
        else
            outcome = RunOutcome::ran;
    }
    ::close(report[0]);
    sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
    running_child = 0;
    for (int i = 0; i < 2; ++i)
        sigaction(ending_signals[i], &ending_actions[i], nullptr);
    con_take_back();

    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    if (outcome != RunOutcome::ran) {
        // Nothing of a program that never ran is left.
        unlink(output_path.c_str());
        reason = program_path + " cannot be started: " + cause_of(start_error);
    }
    return outcome;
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

}  // namespace

// The directory itself is locked (flock on a descriptor of "."): no lock
// file, so no name in it that anyone could have planted.
DirectoryHold sys_hold_directory(int wait_ms, std::string& reason)
{
    if (directory_hold < 0) {
        directory_hold = retry_interrupted(
            [] { return ::open(".", O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC); });
        if (directory_hold < 0) {
            reason = "The directory cannot be locked: " + cause_of(errno);
            return DirectoryHold::failed;
        }
    }
    for (int waited = 0;; waited += 50) {
        if (flock(directory_hold, LOCK_EX | LOCK_NB) == 0)
            return DirectoryHold::held;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            reason = "The directory cannot be locked: " + cause_of(errno);
            return DirectoryHold::failed;
        }
        if (waited >= wait_ms)
            return DirectoryHold::in_use;
        pause_briefly();
    }
}

void sys_release_directory()
{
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
