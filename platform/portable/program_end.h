// How the child program that sys_run_and_wait ran last ended, as both
// backends record it and sys_last_program_end tells it: "exit status 3",
// "signal 11", or nothing when it did not run.
#pragma once

#include <string>

void forget_program_end();
void note_program_exit(unsigned long status);
void note_program_signal(int signal_number);

// Why a child was ended before its own end, as both backends tell it: it ran
// past its time limit, or it wrote more output than it may.
std::string reason_time_limit(const std::string& program, int time_limit_ms);
std::string reason_output_limit(const std::string& program, long long output_limit);
