// Process, environment and file-system services on POSIX.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

extern char** environ;

namespace {

// The child being waited for, so that a signal that ends this program ends
// it too instead of leaving it running on its own.
volatile pid_t running_child = 0;
struct sigaction ending_actions[2];
constexpr int ending_signals[2] = {SIGTERM, SIGHUP};

void end_child_too(int signal_number)
{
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

std::string lower_case(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

void sys_start(int argc, char** argv)
{
    // A full disk or a file size limit shows as a failed write, not a signal.
    signal(SIGXFSZ, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            tail += ' ';
        tail += argv[i];
    }
    command_tail_keep(utf8_to_cp1252(tail));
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
    std::string command = lower_case(stem);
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
    const char* output_path;
    sigset_t mask;  // the mask to run the program with
};

// In the child, before exec: only calls that are safe there, and nothing
// that writes this process's memory, which a Linux child shares until exec.
int become_child(void* context)
{
    const ChildStart& start = *static_cast<const ChildStart*>(context);
    int out = ::open(start.output_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0)
        _exit(127);
    struct sigaction by_default {};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ})
        sigaction(s, &by_default, nullptr);
    sigprocmask(SIG_SETMASK, &start.mask, nullptr);
    execve(start.program, start.argv, environ);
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

int sys_run_and_wait(const std::string& program, const std::string& argument,
                     const std::string& output_file)
{
    std::string program_path = cp1252_to_utf8(program);
    if (program_path.empty() || !executable_file(program_path))
        return sys_not_started;
    std::string output_path = resolve_path(output_file);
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

    ChildStart start{program_path.c_str(), child_argv, output_path.c_str(), previous_mask};
    for (int s : ending_signals)
        sigdelset(&start.mask, s);

    con_hand_over();
    int result = sys_not_started;
    pid_t child = start_child(start);
    if (child > 0) {
        running_child = child;
        sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status))
            result = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            result = 128 + WTERMSIG(status);
    }
    sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
    running_child = 0;
    for (int i = 0; i < 2; ++i)
        sigaction(ending_signals[i], &ending_actions[i], nullptr);
    con_take_back();

    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    return result;
}

std::string file_find(const std::string& name)
{
    std::string entry = find_entry_case_blind(cp1252_to_utf8(name), EntryKind::plain_file);
    std::size_t slash = entry.rfind('/');
    return utf8_to_cp1252(slash == std::string::npos ? entry : entry.substr(slash + 1));
}

bool file_delete(const std::string& name)
{
    std::string path = cp1252_to_utf8(name);
    for (;;) {
        std::string entry = find_entry_case_blind(path, EntryKind::plain_file);
        if (entry.empty())
            return true;
        if (unlink(entry.c_str()) != 0)
            return false;
    }
}

bool file_replace(const std::string& from, const std::string& to)
{
    std::string source = resolve_path(from);
    std::string target = resolve_path(to);
    // A read-only file is kept, as Windows keeps it.
    struct stat info {};
    if (stat(target.c_str(), &info) == 0 && !(info.st_mode & S_IWUSR))
        return false;
    // Another program holding the file open, as far as POSIX can tell: one
    // that holds a lock on it.
    int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        bool in_use = flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (!in_use)
            flock(fd, LOCK_UN);
        ::close(fd);
        if (in_use)
            return false;
    }
    return rename(source.c_str(), target.c_str()) == 0;
}

void sys_end(uint32_t exit_code)
{
    con_finish();
    std::_Exit(static_cast<int>(exit_code));
}
