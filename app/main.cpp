#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/system.h"
#include "command_line.h"
#include "read_back.h"
#include "run.h"

namespace {

// Help, the version and a refusal are plain text, written before the
// console is prepared, so that they can be piped or redirected. False when
// the text did not all reach its stream (a full disk, for instance).
bool print(std::FILE* stream, const std::string& text)
{
    bool written = std::fputs(text.c_str(), stream) >= 0;
    return std::fflush(stream) == 0 && written;
}

// Text for standard output that did not all reach it: why, on standard
// error, and exit code 1. A reader that has gone (| head) is nothing to tell.
[[noreturn]] void end_unwritten()
{
    int error = errno;
    if (error != EPIPE)
        std::fprintf(stderr, "sympacker: standard output cannot be written: %s\n",
                     std::strerror(error));
    sys_end(exit_failure);
}

}  // namespace

int main(int argc, char** argv)
{
    sys_start(argc, argv);
    Command command = read_command(sys_command_arguments(), platform_services());
    if (command.action == CommandAction::answer) {
        if (!print(stdout, command.text))
            end_unwritten();
        sys_end(exit_success);
    }
    if (command.action == CommandAction::refuse) {
        print(stderr, command.text);
        sys_end(exit_usage);
    }
    // A beacon read back answers on the standard streams too: nothing else happens.
    if (command.action == CommandAction::read_back) {
        ReadBack read = read_back(platform_services(), command.read_file);
        if (!print(stdout, read.report))
            end_unwritten();
        print(stderr, read.reason);
        sys_end(static_cast<uint32_t>(read.exit_code));
    }
    con_start();
    sys_end(static_cast<uint32_t>(run(command, platform_services())));
}
