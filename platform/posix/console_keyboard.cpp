// The POSIX console's keyboard: keys read in raw mode and decoded, line
// input with echo and rubbing out, the user's interrupt and suspend keys,
// and the line from standard input where it is no terminal.
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/portable/codepage.h"
#include "platform/portable/line_editor.h"
#include "platform/posix/console_parts.h"
#include "platform/posix/reasons.h"
#include "platform/posix/retry.h"
#include "platform/posix/temporary_files.h"

namespace {

constexpr int escape_pause_ms = 50;  // a lone Esc is followed by nothing

// The next key event; none after a stop and continue, so that the caller
// can show its state again.
KeyEvent next_key()
{
    for (;;) {
        unsigned char byte;
        if (resumed) {
            resized = 0;  // the stop's catching up takes the new size too
            catch_up_after_stop();
            return {};
        }
        if (resized)
            return {};  // the caller draws for the new size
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
        isatty(STDERR_FILENO) && !console.row_cells.empty()) {
        std::string prompt;
        for (char32_t c : console.row_cells)
            append_utf8(prompt, c);
        write_all(STDERR_FILENO, prompt.data(), prompt.size());
    }
    flush_output();
    LineRead read = read_piped_line(read_standard_input, nullptr, true);
    return finish_piped_line(
        read, line, reason, [] { return sentence(cause_of(input_error)); }, con_write,
        con_new_line);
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
    std::u32string row = console.row_cells;
    if (console.grid.column != 0)
        con_new_line();
    console.row_cells.clear();
    write_cells(row);
}

}  // namespace

bool wait_readable(int fd, int timeout_ms)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, timeout_ms) > 0;
}

bool read_key_byte_before(std::chrono::steady_clock::time_point deadline, char* byte)
{
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0)
            return false;
        if (wait_readable(console.keyboard_fd, static_cast<int>(left)))
            return retry_interrupted([&] { return ::read(console.keyboard_fd, byte, 1); }) == 1;
    }
}

namespace {

// How long the end waits for answers still owed: a terminal that answers at
// all answers within this, even on a loaded machine or a slow link.
constexpr int owed_answer_ms = 1000;

}  // namespace

bool take_cursor_answer(std::string& bytes, int* row, int* column)
{
    std::size_t start = bytes.rfind("\x1b[");
    if (start == std::string::npos || bytes.back() != 'R')
        return false;
    // Digits, one ';', digits: no sign, blank or empty number, as a terminal
    // answers (a large number stays large, never overflows).
    int numbers[2] = {0, 0};
    int which = 0;
    bool digits = false;
    for (std::size_t i = start + 2; i + 1 < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == ';' && which == 0 && digits) {
            which = 1;
            digits = false;
        } else if (c >= '0' && c <= '9') {
            numbers[which] = std::min(numbers[which] * 10 + (c - '0'), 99999);
            digits = true;
        } else {
            return false;
        }
    }
    if (which != 1 || !digits)
        return false;
    bytes.erase(start);
    *row = numbers[0];
    *column = numbers[1];
    return true;
}

void collect_owed_answers()
{
    // An answer that came after its question's wait would otherwise reach
    // the shell as if typed there, once this program has ended.
    if (console.keyboard_fd < 0 || !console.raw || console.reports_owed <= 0)
        return;
    flush_output();
    std::string bytes;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(owed_answer_ms);
    while (console.reports_owed > 0) {
        char byte;
        if (!read_key_byte_before(deadline, &byte))
            break;
        bytes.push_back(byte);
        int row = 0, column = 0;
        if (take_cursor_answer(bytes, &row, &column))
            --console.reports_owed;
    }
    console.typed_ahead += bytes;  // keys typed meanwhile, for the shell
}

void hand_back_typed_ahead()
{
    // Keys read ahead but never used go back to the terminal for the shell,
    // where the system allows it (Linux may refuse TIOCSTI): then they are
    // lost, as they would be without a hand-back; nothing else is.
    for (char byte : console.typed_ahead)
        if (ioctl(console.keyboard_fd, TIOCSTI, &byte) != 0)
            break;
    console.typed_ahead.clear();
}

ReadOutcome con_read_line(std::string& line, std::string& reason)
{
    line.clear();  // one byte per code unit typed
    if (console.keyboard_fd < 0)
        return read_line_without_keyboard(line, reason);
    for (;;) {
        KeyEvent key = next_key();
        if (key.kind == KeyEvent::none) {
            // After a resize the prompt and the line so far are drawn for the
            // new width; after a stop, on a row of their own.
            bool resize = resized;
            resized = 0;
            if (!resize || !rewrite_row_for_new_size())
                redraw_row();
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
            if (!console.row_cells.empty())
                console.row_cells.pop_back();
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

bool con_has_keyboard()
{
    return console.keyboard_fd >= 0;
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
        if (key.kind == KeyEvent::none && resized) {
            resized = 0;  // the row above is whole; the next row takes the new size
            continue;
        }
        if (key.kind == KeyEvent::none) {
            std::u32string row = console.last_row;
            if (console.grid.column != 0)
                con_new_line();
            write_cells(row);
            con_new_line();
            continue;
        }
        if (!stops_the_job(key))
            return;
    }
}
