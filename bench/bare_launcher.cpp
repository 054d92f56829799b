// The least any tool that runs the encoder as its child can cost: start it
// with one argument, its standard output into a file, and wait. Nothing
// else. Usage: bare_launcher PROGRAM ARGUMENT OUTPUT_FILE
//
// And the least a tool that replaces the include file safely can cost: a
// file of that size written under a name of its own, on the disk, closed,
// and renamed over FILE, so that FILE holds the old file or the new one,
// never a part. Usage: bare_launcher --durable-replace FILE
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

extern char** environ;

namespace {

char** arguments;

int child(void*)
{
    int out = open(arguments[3], O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0 || dup2(out, 1) < 0)
        _exit(127);
    char* argv[] = {arguments[1], arguments[2], nullptr};
    execve(arguments[1], argv, environ);
    _exit(127);
}

}  // namespace

int durable_replace(const char* path)
{
    static const char bytes[352] = {};
    char temporary[4096];
    if (snprintf(temporary, sizeof temporary, "%s.tmp", path) >= static_cast<int>(sizeof temporary))
        return 1;
    int out = open(temporary, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (out < 0 || write(out, bytes, sizeof bytes) != static_cast<ssize_t>(sizeof bytes) ||
        fsync(out) != 0 || close(out) != 0 || rename(temporary, path) != 0)
        return 1;
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::string_view(argv[1]) == "--durable-replace")
        return durable_replace(argv[2]);
    if (argc != 4)
        return 2;
    arguments = argv;
    alignas(16) static char stack[64 * 1024];
    pid_t pid = clone(child, stack + sizeof stack, CLONE_VM | CLONE_VFORK | SIGCHLD, nullptr);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0)
        return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
