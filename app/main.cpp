#include <cstdio>

#include "platform/console.h"
#include "platform/system.h"
#include "read_back.h"
#include "run.h"
#include "usage.h"

int main(int argc, char** argv)
{
    sys_start(argc, argv);
    // Help and the version go to standard output as plain text, before the
    // console is prepared, so that they can be piped or redirected.
    std::string answer = command_line_answer(sys_command_tail());
    if (!answer.empty()) {
        std::fputs(answer.c_str(), stdout);
        std::fflush(stdout);
        sys_end(exit_success);
    }
    // A beacon read back answers on the standard streams too: nothing else happens.
    std::string read_file;
    if (read_request(sys_command_tail(), &read_file)) {
        ReadBack read = read_back(read_file);
        std::fputs(read.report.c_str(), stdout);
        std::fflush(stdout);
        std::fputs(read.refusal.c_str(), stderr);
        std::fflush(stderr);
        sys_end(static_cast<uint32_t>(read.exit_code));
    }
    con_start();
    sys_end(static_cast<uint32_t>(run()));
}
