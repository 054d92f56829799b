#include "platform/posix/interruption.h"

#include <cstdint>

#include "platform/system.h"

namespace {

volatile sig_atomic_t interrupted_by = 0;  // the first signal that came
int ended_by = 0;  // the signal sys_end_interrupted ends the process by

void note_interruption(int signal_number)
{
    if (!interrupted_by)
        interrupted_by = signal_number;
}

}  // namespace

InterruptWatch::InterruptWatch(bool active)
{
    interrupted_by = 0;
    if (!active)
        return;
    struct sigaction noting {};
    noting.sa_handler = note_interruption;
    sigemptyset(&noting.sa_mask);
    for (std::size_t i = 0; i < std::size(interrupting_signals); ++i)
        sigaction(interrupting_signals[i], &noting, &earlier_[i]);
    installed_ = true;
}

InterruptWatch::~InterruptWatch()
{
    restore();
}

bool InterruptWatch::interrupted()
{
    if (!interrupted_by)
        return false;
    ended_by = interrupted_by;
    return true;
}

void InterruptWatch::restore()
{
    if (!installed_)
        return;
    for (std::size_t i = 0; i < std::size(interrupting_signals); ++i)
        sigaction(interrupting_signals[i], &earlier_[i], nullptr);
    installed_ = false;
}

// An exit code, not death by the signal: a shell script that ran this
// program sees how it ended and goes on with its own handling, as it does
// for a program that catches Ctrl+C and ends.
void sys_end_interrupted()
{
    sys_end(static_cast<uint32_t>(128 + (ended_by ? ended_by : SIGINT)));
}
