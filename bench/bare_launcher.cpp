// The least any tool that runs the encoder as its child can cost: start it
// with one argument, its standard output into a file, and wait. Nothing
// else. Usage: bare_launcher PROGRAM ARGUMENT OUTPUT_FILE
//
// And the least a tool that makes the include file itself can cost: one
// durable write of a file of that size (written, on the disk, closed).
// Usage: bare_launcher --durable-write FILE
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

int durable_write(const char* path)
{
    static const char bytes[352] = {};
    int out = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0 || write(out, bytes, sizeof bytes) != static_cast<ssize_t>(sizeof bytes) ||
        fsync(out) != 0 || close(out) != 0)
        return 1;
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::string_view(argv[1]) == "--durable-write")
        return durable_write(argv[2]);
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
