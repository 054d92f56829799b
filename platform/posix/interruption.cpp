#include "platform/posix/interruption.h"

#include <cstdint>

#include "platform/system.h"

namespace {

volatile sig_atomic_t interrupted_by = 0;  // the first signal that came
sigset_t ignored_signals;  // those ignored when the program started
int ended_by = 0;  // the signal sys_end_interrupted ends the process by

void note_interruption(int signal_number)
{
    if (!interrupted_by)
        interrupted_by = signal_number;
}

}  // namespace

void note_signals_ignored_at_start()
{
    sigemptyset(&ignored_signals);
    for (int s : signals_defaulted_for_programs) {
        struct sigaction action {};
        if (sigaction(s, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
            sigaddset(&ignored_signals, s);
    }
}

bool ignored_at_start(int signal_number)
{
    return sigismember(&ignored_signals, signal_number) == 1;
}

InterruptWatch::InterruptWatch(bool active)
{
    interrupted_by = 0;
    if (!active)
        return;
    struct sigaction noting {};
    noting.sa_handler = note_interruption;
    sigemptyset(&noting.sa_mask);
    for (std::size_t i = 0; i < std::size(interrupting_signals); ++i) {
        sigaction(interrupting_signals[i], nullptr, &earlier_[i]);
        if (!ignored_at_start(interrupting_signals[i]))
            sigaction(interrupting_signals[i], &noting, nullptr);
    }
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
