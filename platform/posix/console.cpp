// Console services on a POSIX terminal driven by escape sequences. The cell
// grid of the Windows console is kept in a model (cell_grid) and every step
// of it is carried out with relative cursor moves, so that wrapping and the
// deferred scroll on the bottom row look as they do on Windows.
//
// The screen is standard output when that is a terminal; the keyboard is
// then standard input when that is a terminal too, read in raw mode.
// Otherwise the line comes from standard input, nothing waits for a key and
// the terminal is never asked anything; with standard output no terminal,
// the text goes there as plain lines and the errors and warnings go to
// standard error. A terminal that TERM calls dumb (or no TERM at all) gets
// plain text; one without colours, or NO_COLOR, no colour codes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/portable/cell_grid.h"
#include "platform/portable/codepage.h"
#include "platform/portable/console_colours.h"
#include "platform/portable/console_handover.h"
#include "platform/portable/key_decoder.h"
#include "platform/portable/line_editor.h"
#include "platform/posix/reasons.h"
#include "platform/posix/retry.h"
#include "platform/posix/temporary_files.h"

namespace {

constexpr int escape_pause_ms = 50;  // a lone Esc is followed by nothing
constexpr int position_answer_ms = 300;  // terminals answer at once, or never

struct Console {
    bool started = false;
    int out_fd = STDOUT_FILENO;  // where text goes now
    int diagnostics_fd = STDOUT_FILENO;  // where errors and warnings go
    int output_error = 0;  // why text for standard output was lost; 0: none
    std::string row_text;  // what was written since the last line end
    std::string last_row;  // the row that the last line end closed
    bool terminal_output = false;  // false: plain lines, no escape sequences
    bool plain_terminal = false;  // plain lines, but to a terminal (TERM=dumb)
    bool colour_codes = false;  // terminal_output without NO_COLOR
    int keyboard_fd = -1;  // standard input, when it is a terminal
    bool raw = false;  // the run wants raw mode (false while a child runs)
    termios user_mode{};
    termios raw_mode{};
    CellGrid grid;
    int term_row = 0;  // where the terminal's own cursor is
    int term_column = 0;  // width when it waits to wrap
    ConsoleColours colours;
    std::string typed_ahead;  // keys read while asking for the cursor position
    std::string output;  // written out before every wait and at the end
    KeyDecoder keys;
    int reports_owed = 0;  // cursor positions asked for and not yet answered
};

Console console;

// What the signal handlers touch besides the terminal's modes above.
volatile sig_atomic_t raw_in_force = 0;  // the terminal is in raw mode now
volatile sig_atomic_t resumed = 0;  // a SIGCONT came; the main path catches up
volatile sig_atomic_t reset_needed = 0;  // colour codes were written

// Output is gathered and written in one go before the program waits for
// anything (a key, the terminal's answer, a child) and at the end: the
// screen looks the same, with a fraction of the system calls.
constexpr std::size_t output_batch = 4096;

void flush_output()
{
    bool lost = console.out_fd == STDOUT_FILENO && console.output_error != 0;
    if (!lost && !write_all(console.out_fd, console.output.data(), console.output.size()) &&
        console.out_fd == STDOUT_FILENO)
        console.output_error = errno;
    console.output.clear();
}

void emit(const std::string& bytes)
{
    console.output += bytes;
    if (console.output.size() >= output_batch)
        flush_output();
}

const char attribute_reset[] = "\x1b[0m";

// The terminal as the user had it: their mode, default colours. Safe in a
// signal handler.
void give_terminal_back()
{
    if (raw_in_force) {
        tcsetattr(console.keyboard_fd, TCSANOW, &console.user_mode);
        raw_in_force = 0;
    }
    // Colours are reset even while a child has the terminal in the user's mode.
    if (reset_needed)
        write_all(console.out_fd, attribute_reset, sizeof attribute_reset - 1);
}

void take_default_action(int signal_number)
{
    signal(signal_number, SIG_DFL);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(signal_number);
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

// Every signal whose default action ends the process hands the terminal
// back first; one that the program was started with ignored stays ignored.
void install_signal_handlers()
{
    const int ending[] = {
        SIGHUP,    SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
        SIGFPE,    SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
        SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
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
    // One call a signal, as a start is timed in these calls; the rare one
    // found ignored gets its old action back.
    auto install = [](int s, void (*handler)(int), int flags) {
        struct sigaction action {}, old{};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = flags;
        if (sigaction(s, &action, &old) == 0 && old.sa_handler == SIG_IGN)
            sigaction(s, &old, nullptr);
    };
    for (int s : ending)
        install(s, end_on_signal, 0);
#ifdef SIGRTMIN
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        install(s, end_on_signal, 0);
#endif
    install(SIGTSTP, stop_on_signal, SA_RESTART);
    // Restarted calls go on; the waits use poll, which a handler always ends.
    install(SIGCONT, continue_on_signal, SA_RESTART);
}

// Windows palette numbers have blue in bit 0, SGR colours red.
int sgr_base(int colour)
{
    return ((colour & 1) << 2) | (colour & 2) | ((colour & 4) >> 2);
}

std::string sgr(ConsoleColours colours)
{
    int fg = (colours.foreground & 8 ? 90 : 30) + sgr_base(colours.foreground);
    int bg = (colours.background & 8 ? 100 : 40) + sgr_base(colours.background);
    return "\x1b[" + std::to_string(fg) + ";" + std::to_string(bg) + "m";
}

void emit_colours()
{
    if (!console.colour_codes)
        return;
    reset_needed = 1;
    emit(sgr(console.colours));
}

void refresh_size()
{
    winsize size{};
    if (ioctl(console.out_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        grid_resize(console.grid, size.ws_col, size.ws_row);
        if (console.term_row >= console.grid.height)
            console.term_row = console.grid.height - 1;
    }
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

void leave_raw_mode()
{
    if (!console.raw)
        return;
    console.raw = false;
    raw_in_force = 0;
    tcsetattr(console.keyboard_fd, TCSANOW, &console.user_mode);
}

// Waits until fd can be read; false on time-out, or when a signal came
// (a SIGCONT: the caller catches up first).
bool wait_readable(int fd, int timeout_ms)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, timeout_ms) > 0;
}

// Asks the terminal where its cursor is. Key presses that arrive before the
// answer are kept for line input; a late answer to an earlier question,
// still owed, is passed by.
void read_cursor_position()
{
    if (!console.terminal_output || !console.raw)
        return;
    emit("\x1b[6n");
    flush_output();
    ++console.reports_owed;
    std::string answer;
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(position_answer_ms);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0)
            break;
        if (!wait_readable(console.keyboard_fd, static_cast<int>(left)))
            continue;
        char byte;
        if (retry_interrupted([&] { return ::read(console.keyboard_fd, &byte, 1); }) != 1)
            break;
        answer.push_back(byte);
        std::size_t start = answer.rfind("\x1b[");
        if (byte == 'R' && start != std::string::npos) {
            int row = 0, column = 0;
            if (std::sscanf(answer.c_str() + start, "\x1b[%d;%dR", &row, &column) == 2) {
                console.typed_ahead += answer.substr(0, start);
                answer.clear();
                if (--console.reports_owed > 0)
                    continue;  // the answer to an earlier question
                grid_adopt_cursor(console.grid, row - 1, column - 1);
                console.term_row = console.grid.row;
                console.term_column = console.grid.column;
                return;
            }
        }
    }
    // No answer yet (it may still come, and is then passed by): take column
    // 0 of a row above the bottom, so that nothing is deferred that the
    // terminal would not defer.
    console.typed_ahead += answer;
    grid_adopt_cursor(console.grid, 0, 0);
    console.term_row = 0;
    console.term_column = 0;
    emit("\r");
}

void move_terminal_cursor(std::string& out, int row, int column)
{
    if (console.term_column != column) {
        out += '\r';
        console.term_column = 0;
    }
    if (row > console.term_row)
        out += std::string(static_cast<std::size_t>(row - console.term_row), '\n');
    else if (row < console.term_row)
        out += "\x1b[" + std::to_string(console.term_row - row) + "A";
    console.term_row = row;
    if (column > console.term_column)
        out += "\x1b[" + std::to_string(column - console.term_column) + "C";
    console.term_column = column;
}

void carry_out(std::string& out, const std::vector<GridStep>& steps, const std::u32string& cells)
{
    for (const GridStep& step : steps) {
        if (step.kind == GridStep::scroll) {
            move_terminal_cursor(out, console.grid.height - 1, 0);
            out += '\n';  // on the bottom row this scrolls one row
        } else {
            move_terminal_cursor(out, step.row, step.column);
            for (std::size_t i = step.first; i < step.first + step.count; ++i)
                append_utf8(out, cells[i]);
            console.term_column += static_cast<int>(step.count);
        }
    }
    move_terminal_cursor(out, console.grid.row, console.grid.column);
}

std::u32string cells_of(const std::string& text)
{
    std::u32string cells;
    cells.reserve(text.size());
    for (unsigned char byte : text)
        cells.push_back(cell_glyph(cp1252_to_unicode(byte)));
    return cells;
}

// After something else had the terminal (a stop, a child program): the
// size and the cursor's place are taken afresh. The terminal is asked where
// its cursor is, but not while keys wait, which the answer would have to be
// read past; then the cursor goes back to column 0 of its row, where the
// terminal echoed those keys.
void find_cursor_again()
{
    refresh_size();
    if (console.typed_ahead.empty() && !wait_readable(console.keyboard_fd, 0)) {
        read_cursor_position();
    } else {
        grid_adopt_cursor(console.grid, console.grid.row, 0);
        console.term_column = 0;
        emit("\r");
    }
}

// After a stop: the mode is the run's again (the SIGCONT handler saw to
// it); the colours and the cursor's place are taken afresh.
void catch_up_after_stop()
{
    resumed = 0;
    if (!console.terminal_output)
        return;
    emit_colours();
    find_cursor_again();
}

// The next key event; none after a stop and continue, so that the caller
// can show its state again.
KeyEvent next_key()
{
    for (;;) {
        unsigned char byte;
        if (resumed) {
            catch_up_after_stop();
            return {};
        }
        if (!console.typed_ahead.empty()) {
            byte = static_cast<unsigned char>(console.typed_ahead[0]);
            console.typed_ahead.erase(0, 1);
        } else {
            flush_output();
            bool in_escape = console.keys.state == KeyDecoder::escape;
            if (!wait_readable(console.keyboard_fd, in_escape ? escape_pause_ms : -1)) {
                if (resumed)
                    continue;
                if (in_escape) {
                    KeyEvent key = key_decoder_pause(console.keys);
                    if (key.kind != KeyEvent::none)
                        return key;
                }
                continue;
            }
            ssize_t got = retry_interrupted([&] { return ::read(console.keyboard_fd, &byte, 1); });
            if (got != 1)
                return {KeyEvent::typed, 13};  // the terminal is gone
        }
        KeyEvent key = key_decoder_feed(console.keys, byte);
        if (key.kind == KeyEvent::report && console.reports_owed > 0) {
            --console.reports_owed;  // a late answer, never a key
            continue;
        }
        if (key.kind == KeyEvent::report)
            key.kind = KeyEvent::extended;  // Shift+F3 on some terminals
        if (key.kind != KeyEvent::none)
            return key;
    }
}

int input_error = 0;  // why standard input could not be read

long read_standard_input(void*, char* buffer, std::size_t size)
{
    ssize_t got = retry_interrupted([&] { return ::read(STDIN_FILENO, buffer, size); });
    if (got < 0)
        input_error = errno;
    return static_cast<long>(got);
}

ReadOutcome read_line_without_keyboard(std::string& line, std::string& reason)
{
    // Typed at a terminal while the text goes elsewhere: the prompt is shown
    // where the typing is (the terminal echoes the line itself).
    if (console.out_fd == STDOUT_FILENO && !isatty(STDOUT_FILENO) && isatty(STDIN_FILENO) &&
        isatty(STDERR_FILENO) && !console.row_text.empty()) {
        std::string prompt;
        for (unsigned char byte : console.row_text)
            append_utf8(prompt, cell_glyph(cp1252_to_unicode(byte)));
        write_all(STDERR_FILENO, prompt.data(), prompt.size());
    }
    flush_output();
    LineRead read = read_piped_line(read_standard_input, nullptr, true);
    if (read.outcome != ReadOutcome::line) {
        if (read.outcome == ReadOutcome::failure)
            reason = sentence(cause_of(input_error));
        con_new_line();
        return read.outcome;
    }
    line = read.text;
    con_write(line);
    con_new_line();
    return ReadOutcome::line;
}

void rub_out_last_cell()
{
    if (console.plain_terminal) {
        emit("\b \b");
        return;
    }
    if (!console.terminal_output)
        return;
    refresh_size();
    grid_step_back(console.grid);
    std::string out;
    move_terminal_cursor(out, console.grid.row, console.grid.column);
    out += ' ';
    ++console.term_column;
    move_terminal_cursor(out, console.grid.row, console.grid.column);
    emit(out);
}

// Ctrl+C at the prompt: the program ends at once, nothing written, as an
// interrupt would end it.
[[noreturn]] void leave_from_prompt()
{
    con_new_line();
    console.typed_ahead.clear();  // the user left; nothing goes to the shell
    con_finish();
    remove_temporary_files_now();
    take_default_action(SIGINT);
    std::_Exit(128 + SIGINT);  // SIGINT was ignored from the start
}

// The user's suspend key (Ctrl+Z), typed while raw mode keeps the terminal
// from acting on it: the job stops as it would in the user's own mode, with
// the terminal given back first (the SIGTSTP handler), as less and vim do.
bool stops_the_job(const KeyEvent& key)
{
    cc_t suspend = console.user_mode.c_cc[VSUSP];
    if (key.kind != KeyEvent::typed || suspend == _POSIX_VDISABLE ||
        key.character != static_cast<char32_t>(suspend) || !(console.user_mode.c_lflag & ISIG))
        return false;
    flush_output();
    kill(0, SIGTSTP);  // the whole job, as the terminal would stop it
    if (!resumed && console.raw) {
        // No stop came of it (a job that no shell controls, whose stop the
        // system refuses): the run's mode and colours again, nothing more.
        if (tcsetattr(console.keyboard_fd, TCSANOW, &console.raw_mode) == 0)
            raw_in_force = 1;
        emit_colours();
    }
    return true;
}

// After a stop and continue, the cursor is where the shell left it: the
// row in progress is shown again from its start (the prompt with its label
// and the line so far), on a row of its own.
void redraw_row()
{
    std::string row = console.row_text;
    if (console.grid.column != 0)
        con_new_line();
    console.row_text.clear();
    con_write(row);
}

std::string term_name()
{
    const char* term = std::getenv("TERM");
    return term == nullptr ? std::string() : std::string(term);
}

bool dumb_terminal()
{
    std::string term = term_name();
    return term.empty() || term == "dumb";
}

// Whether TERM names a terminal that shows colours. Without a terminfo
// database the names are known here: the families of colour emulators, and
// any name that says so; vt100, vt220 and their kin get no colour codes.
bool colour_terminal()
{
    std::string term = term_name();
    if (term.find("color") != std::string::npos || term.find("colour") != std::string::npos)
        return true;
    bool monochrome_variant = term.size() > 2 && term.compare(term.size() - 2, 2, "-m") == 0;
    if (term.find("-mono") != std::string::npos || monochrome_variant)
        return false;
    static const char* const families[] = {
        "xterm", "screen", "tmux", "rxvt", "linux", "konsole", "gnome", "vte", "putty",
        "alacritty", "kitty", "foot", "st", "ansi", "cygwin", "mintty", "wezterm", "iterm",
        "iTerm", "eterm", "Eterm", "contour", "ghostty", "terminology", "mlterm", "kterm",
        "aterm", "nsterm", "cons25", "pcansi", "wsvt25", "rio", "zutty", "ms-terminal"};
    for (const char* family : families) {
        std::string name = family;
        if (term.compare(0, name.size(), name) == 0 &&
            (term.size() == name.size() || term[name.size()] == '-'))
            return true;
    }
    return false;
}

bool colours_refused()
{
    const char* no_colour = std::getenv("NO_COLOR");
    return no_colour != nullptr && *no_colour != '\0';
}

}  // namespace

void con_start()
{
    if (console.started)
        return;
    console.started = true;
    bool screen = isatty(STDOUT_FILENO);
    if (screen) {
        console.terminal_output = !dumb_terminal();
        console.plain_terminal = !console.terminal_output;
        console.colour_codes =
            console.terminal_output && colour_terminal() && !colours_refused();
    } else {
        console.diagnostics_fd = STDERR_FILENO;
    }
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
    install_signal_handlers();
    enter_raw_mode();
    if (console.terminal_output) {
        refresh_size();
        // Keys typed ahead stay with the terminal, for the prompt or the
        // shell, unless the answer has to be read past them.
        if (console.keyboard_fd >= 0 && !wait_readable(console.keyboard_fd, 0))
            read_cursor_position();
        else
            emit("\r");
        emit("\x1b[?25h");
        emit_colours();
    }
}

void con_finish()
{
    if (!console.started)
        return;
    if (reset_needed)
        emit(attribute_reset);
    flush_output();
    reset_needed = 0;
    // Keys read ahead but never used go back to the terminal for the shell,
    // where the system allows it (Linux may refuse TIOCSTI): then they are
    // lost, as they would be without a hand-back; nothing else is.
    for (char byte : console.typed_ahead)
        if (ioctl(console.keyboard_fd, TIOCSTI, &byte) != 0)
            break;
    console.typed_ahead.clear();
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

void con_set_colour(int foreground, int background)
{
    console.colours = colours_after(console.colours, foreground, background);
    // Set at once, as Windows sets the console's own attribute: text that a
    // child program writes takes it too.
    emit_colours();
}

void con_use_stream(ConStream stream)
{
    int fd = stream == ConStream::diagnostics ? console.diagnostics_fd : STDOUT_FILENO;
    if (fd == console.out_fd)
        return;
    flush_output();  // in order, where both streams go to one file
    console.out_fd = fd;
}

int con_width()
{
    if (!console.terminal_output && !console.plain_terminal)
        return 0;
    refresh_size();
    return console.grid.width;
}

bool con_output_complete(std::string& reason)
{
    flush_output();
    if (console.output_error == 0)
        return true;
    // A reader that has gone (| head) is nothing to tell: the end is quiet.
    if (console.output_error != EPIPE)
        reason = sentence(cause_of(console.output_error));
    return false;
}

void con_write(const std::string& text)
{
    if (text.empty())
        return;
    console.row_text += text;
    std::u32string cells = cells_of(text);
    std::string out;
    if (!console.terminal_output) {
        for (char32_t c : cells)
            append_utf8(out, c);
        emit(out);
        return;
    }
    refresh_size();
    carry_out(out, grid_write(console.grid, cells.size()), cells);
    emit(out);
}

void con_new_line()
{
    console.last_row = console.row_text;
    console.row_text.clear();
    if (!console.terminal_output) {
        emit("\n");
        return;
    }
    refresh_size();
    std::string out;
    carry_out(out, grid_new_line(console.grid), std::u32string());
    emit(out);
}

ReadOutcome con_read_line(std::string& line, std::string& reason)
{
    line.clear();  // one byte per code unit typed
    if (console.keyboard_fd < 0)
        return read_line_without_keyboard(line, reason);
    for (;;) {
        KeyEvent key = next_key();
        if (key.kind == KeyEvent::none) {
            redraw_row();  // after a stop: the prompt and the line so far
            continue;
        }
        if (key.kind != KeyEvent::typed || stops_the_job(key))
            continue;  // extended keys do nothing here
        LineAction action = line_action(terminal_keyboard, line.size(), key.character);
        switch (action) {
        case LineAction::append: {
            char byte = static_cast<char>(unicode_to_cp1252(key.character, cp1252_no_character));
            line.push_back(byte);
            con_write(std::string(1, byte));
            break;
        }
        case LineAction::rub_out:
            line.pop_back();
            if (!console.row_text.empty())
                console.row_text.pop_back();
            rub_out_last_cell();
            break;
        case LineAction::finish: con_new_line(); return ReadOutcome::line;
        case LineAction::interrupt: leave_from_prompt();
        case LineAction::end_of_input:
            // Ctrl+D on an empty line: no message; nothing goes to the shell.
            con_new_line();
            console.typed_ahead.clear();
            return ReadOutcome::end_of_data;
        case LineAction::none: break;
        }
    }
}

void con_wait_for_key()
{
    flush_output();
    if (console.keyboard_fd < 0)
        return;
    // The key is read, all of it, so that nothing of it reaches the shell;
    // after a stop and continue the row above the cursor ("Any key ...") is
    // shown again.
    for (;;) {
        KeyEvent key = next_key();
        if (key.kind == KeyEvent::none) {
            std::string row = console.last_row;
            if (console.grid.column != 0)
                con_new_line();
            con_write(row);
            con_new_line();
            continue;
        }
        if (!stops_the_job(key))
            return;
    }
}

bool con_window_closes_at_exit()
{
    return false;  // a terminal outlives the programs it runs
}
