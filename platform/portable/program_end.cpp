#include "platform/portable/program_end.h"

#include <string>

#include "platform/system.h"

namespace {

std::string last_program_end;

}  // namespace

void forget_program_end()
{
    last_program_end.clear();
}

void note_program_exit(unsigned long status)
{
    last_program_end = "exit status " + std::to_string(status);
}

void note_program_signal(int signal_number)
{
    last_program_end = "signal " + std::to_string(signal_number);
}

std::string reason_time_limit(const std::string& program, int time_limit_ms)
{
    int seconds = time_limit_ms / 1000;
    return program + " did not end within " +
           (seconds == 1 ? "1 second" : std::to_string(seconds) + " seconds") + ": it was ended";
}

std::string reason_output_limit(const std::string& program, long long output_limit)
{
    return program + " wrote more than " + std::to_string(output_limit) + " bytes";
}

std::string sys_last_program_end()
{
    return last_program_end;
}
