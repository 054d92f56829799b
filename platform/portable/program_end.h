// How the child program that sys_run_and_wait ran last ended, as both
// backends record it and sys_last_program_end tells it: "exit status 3",
// "signal 11", or nothing when it did not run.
#pragma once

void forget_program_end();
void note_program_exit(unsigned long status);
void note_program_signal(int signal_number);
