// Ctrl+C, SIGTERM and SIGHUP while the program waits for something of its
// own making (a child, the directory's lock): noted, not acted upon, so
// that the wait can end what it waits for, and the run can say so before it
// ends with sys_end_interrupted.
#pragma once

#include <signal.h>

#include <iterator>

inline constexpr int interrupting_signals[] = {SIGINT, SIGTERM, SIGHUP};

// The signals a program it runs gets back at their default actions, unless
// whoever started this program ignores them (nohup, trap '' INT).
inline constexpr int signals_defaulted_for_programs[] = {SIGINT,  SIGQUIT, SIGTERM, SIGHUP,
                                                         SIGPIPE, SIGXFSZ, SIGCHLD};

// Which of those whoever started the program ignores: noted once, first
// thing (one call a signal, only for those asked about), and kept ignored
// here and in the programs it runs.
void note_signals_ignored_at_start();
bool ignored_at_start(int signal_number);

// Notes the interrupting signals from its making until restore() or the end
// of its scope, and then gives them their earlier actions back. An inactive
// watch installs nothing and sees nothing come.
class InterruptWatch {
  public:
    explicit InterruptWatch(bool active = true);
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // Whether one of the signals came; the first that did is then the one
    // that sys_end_interrupted ends the process by.
    bool interrupted();
    void restore();

  private:
    bool installed_ = false;
    struct sigaction earlier_[std::size(interrupting_signals)]{};
};
