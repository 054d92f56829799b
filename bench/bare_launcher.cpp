// The least any tool that runs the encoder as its child can cost: start it
// with one argument, its standard output into a file, and wait. Nothing
// else. Usage: bare_launcher PROGRAM ARGUMENT OUTPUT_FILE
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

int main(int argc, char** argv)
{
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
