// The POSIX console's terminal modes and signals: raw mode while the run
// reads keys, the user's own mode for a child and at every end, and the
// signal handlers that give the terminal back (and remove temporary files)
// before the process stops or ends.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/console.h"
#include "platform/portable/console_handover.h"
#include "platform/posix/console_parts.h"
#include "platform/posix/temporary_files.h"

Console console;

volatile sig_atomic_t raw_in_force = 0;
volatile sig_atomic_t resumed = 0;
volatile sig_atomic_t resized = 0;

namespace {

// The terminal as the user had it: their mode, default colours. Safe in a
// signal handler.
void give_terminal_back()
{
    if (raw_in_force) {
        tcsetattr(console.keyboard_fd, TCSANOW, &console.user_mode);
        raw_in_force = 0;
    }
    // Colours are reset even while a child has the terminal in the user's mode.
    reset_colours_now();
}

void end_on_signal(int signal_number)
{
    give_terminal_back();
    remove_temporary_files_now();
    take_default_action(signal_number);
}

void stop_on_signal(int signal_number)
{
    int saved_errno = errno;
    give_terminal_back();
    take_default_action(signal_number);  // stops here until SIGCONT
    struct sigaction again {};
    again.sa_handler = stop_on_signal;
    sigemptyset(&again.sa_mask);
    again.sa_flags = SA_RESTART;
    sigaction(signal_number, &again, nullptr);
    errno = saved_errno;
}

bool same_mode(const termios& a, const termios& b)
{
    for (std::size_t i = 0; i < NCCS; ++i)
        if (a.c_cc[i] != b.c_cc[i])
            return false;
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag;
}

// After a stop the shell has had the terminal in its own mode, which is now
// the user's; raw mode again where the run had it.
void continue_on_signal(int)
{
    int saved_errno = errno;
    if (console.raw) {
        termios now;
        if (tcgetattr(console.keyboard_fd, &now) == 0 && !same_mode(now, console.raw_mode))
            console.user_mode = now;
        if (tcsetattr(console.keyboard_fd, TCSANOW, &console.raw_mode) == 0)
            raw_in_force = 1;
    }
    resumed = 1;
    errno = saved_errno;
}

void note_resize(int)
{
    resized = 1;
}

// One call a signal, as a start is timed in these calls; the rare one found
// ignored gets its old action back.
void install(int s, void (*handler)(int), int flags)
{
    struct sigaction action {}, old{};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    if (sigaction(s, &action, &old) == 0 && old.sa_handler == SIG_IGN)
        sigaction(s, &old, nullptr);
}

// The faults that no blocked mask holds off: they can come while a file
// is being replaced, with every other signal blocked.
constexpr int fault_signals[] = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};

void catch_faults()
{
    static bool caught = false;
    if (caught)
        return;
    caught = true;
    for (int s : fault_signals)
        install(s, end_on_signal, 0);
}

// How the terminal is kept across a stop and a change of size.
void catch_terminal_signals()
{
    install(SIGTSTP, stop_on_signal, SA_RESTART);
    // Restarted calls go on; the waits use poll, which a handler always ends.
    install(SIGCONT, continue_on_signal, SA_RESTART);
    install(SIGWINCH, note_resize, SA_RESTART);
}

void leave_raw_mode()
{
    if (!console.raw)
        return;
    console.raw = false;
    raw_in_force = 0;
    tcsetattr(console.keyboard_fd, TCSANOW, &console.user_mode);
}

}  // namespace

void take_default_action(int signal_number)
{
    signal(signal_number, SIG_DFL);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(signal_number);
}

void catch_ending_signals()
{
    static bool caught = false;
    if (caught)
        return;
    caught = true;
    catch_faults();
    const int other_ending[] = {
        SIGHUP,  SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2,   SIGPIPE,
        SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
#ifdef SIGSTKFLT
        SIGSTKFLT,
#endif
#ifdef SIGPWR
        SIGPWR,
#endif
#ifdef SIGPOLL
        SIGPOLL,
#endif
    };
    for (int s : other_ending)
        install(s, end_on_signal, 0);
#ifdef SIGRTMIN
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        install(s, end_on_signal, 0);
#endif
}

void enter_raw_mode()
{
    if (console.keyboard_fd < 0 || console.raw)
        return;
    // TCSANOW: keys typed ahead stay in the input queue.
    if (tcsetattr(console.keyboard_fd, TCSANOW, &console.raw_mode) == 0) {
        console.raw = true;
        raw_in_force = 1;
    }
}

void catch_up_after_stop()
{
    resumed = 0;
    if (!console.terminal_output)
        return;
    emit_colours();
    find_cursor_again();
}

void con_start()
{
    if (console.started)
        return;
    console.started = true;
    bool screen = isatty(STDOUT_FILENO);
    if (screen)
        choose_terminal_output();
    else
        console.diagnostics_fd = STDERR_FILENO;
    if (screen && isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &console.user_mode) == 0) {
        console.keyboard_fd = STDIN_FILENO;
        termios& raw = console.raw_mode;
        raw = console.user_mode;
        raw.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
        // Plain text keeps the terminal's own line ends.
        if (console.terminal_output)
            raw.c_oflag &= ~OPOST;
        raw.c_lflag &= ~(ECHO | ICANON | ISIG | IEXTEN);
        raw.c_cflag |= CS8;
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
    }
    // Every signal that ends the process hands a terminal back first. With
    // no terminal there is nothing to hand back until the run leaves files
    // behind it (catch_ending_signals again); a file being replaced keeps
    // every other signal blocked, so only the faults can come then.
    if (screen) {
        catch_ending_signals();
        catch_terminal_signals();
    } else {
        catch_faults();
    }
    enter_raw_mode();
    if (console.terminal_output)
        start_screen();
}

void con_finish()
{
    if (!console.started)
        return;
    finish_screen();
    collect_owed_answers();
    hand_back_typed_ahead();
    leave_raw_mode();
    console.keyboard_fd = -1;
    console.started = false;
    // Standard output's reader went away: the end that SIGPIPE gives, which
    // shells do not report, now that everything is cleaned up.
    if (console.output_error == EPIPE)
        take_default_action(SIGPIPE);
}

void con_hand_over()
{
    flush_output();
    leave_raw_mode();
}

void con_take_back()
{
    enter_raw_mode();
    if (resumed) {
        // Stopped while the child ran: the colours were reset for the shell.
        resumed = 0;
        emit_colours();
    }
    // The child may have written anywhere; it was started at column 0.
    if (console.terminal_output)
        find_cursor_again();
}

bool con_window_closes_at_exit()
{
    return false;  // a terminal outlives the programs it runs
}
