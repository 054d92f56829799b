// Console services on a POSIX terminal driven by escape sequences. The cell
// grid of the Windows console is kept in a model (cell_grid) and every step
// of it is carried out with relative cursor moves, so that wrapping and the
// deferred scroll on the bottom row look as they do on Windows.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <string>

#include "platform/portable/cell_grid.h"
#include "platform/portable/codepage.h"
#include "platform/portable/console_handover.h"
#include "platform/console.h"
#include "platform/portable/key_decoder.h"
#include "platform/posix/names.h"

namespace {

constexpr std::size_t line_input_limit = 10000;
constexpr int escape_pause_ms = 50;  // a lone Esc is followed by nothing
constexpr int position_answer_ms = 300;  // terminals answer at once, or never

struct Console {
    bool started = false;
    int out_fd = STDOUT_FILENO;
    bool terminal_output = false;  // false: plain lines, no escape sequences
    int keyboard_fd = -1;
    bool raw = false;
    termios user_mode{};
    CellGrid grid;
    int term_row = 0;  // where the terminal's own cursor is
    int term_column = 0;  // width when it waits to wrap
    int foreground = 7;
    int background = 0;
    std::string typed_ahead;  // keys read while asking for the cursor position
    std::string output;  // written out before every wait and at the end
    KeyDecoder keys;
};

Console console;

// Signal handlers may only touch these.
volatile sig_atomic_t restore_needed = 0;
termios signal_user_mode;
int signal_keyboard_fd = -1;
int signal_out_fd = -1;

void write_all(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t done = ::write(fd, data, size);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
    }
}

// Output is gathered and written in one go before the program waits for
// anything (a key, the terminal's answer, a child) and at the end: the
// screen looks the same, with a fraction of the system calls.
constexpr std::size_t output_batch = 4096;

void flush_output()
{
    write_all(console.out_fd, console.output.data(), console.output.size());
    console.output.clear();
}

void emit(const std::string& bytes)
{
    console.output += bytes;
    if (console.output.size() >= output_batch)
        flush_output();
}

const char attribute_reset[] = "\x1b[0m";

void restore_from_signal(int signal_number)
{
    if (restore_needed)
        tcsetattr(signal_keyboard_fd, TCSANOW, &signal_user_mode);
    // Colours are set even while a child has the terminal in the user's mode.
    if (signal_out_fd >= 0)
        write_all(signal_out_fd, attribute_reset, sizeof attribute_reset - 1);
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

void install_signal_handlers()
{
    for (int s : {SIGTERM, SIGHUP, SIGQUIT, SIGINT}) {
        struct sigaction action {};
        action.sa_handler = restore_from_signal;
        sigemptyset(&action.sa_mask);
        sigaction(s, &action, nullptr);
    }
}

// Windows palette numbers have blue in bit 0, SGR colours red.
int sgr_base(int colour)
{
    return ((colour & 1) << 2) | (colour & 2) | ((colour & 4) >> 2);
}

std::string sgr(int foreground, int background)
{
    int fg = (foreground & 8 ? 90 : 30) + sgr_base(foreground);
    int bg = (background & 8 ? 100 : 40) + sgr_base(background);
    return "\x1b[" + std::to_string(fg) + ";" + std::to_string(bg) + "m";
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
    termios raw = console.user_mode;
    raw.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    raw.c_oflag &= ~OPOST;
    raw.c_lflag &= ~(ECHO | ICANON | ISIG | IEXTEN);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // TCSANOW: keys typed ahead stay in the input queue.
    if (tcsetattr(console.keyboard_fd, TCSANOW, &raw) == 0) {
        console.raw = true;
        restore_needed = 1;
    }
}

void leave_raw_mode()
{
    if (!console.raw)
        return;
    tcsetattr(console.keyboard_fd, TCSANOW, &console.user_mode);
    console.raw = false;
    restore_needed = 0;
}

bool wait_readable(int fd, int timeout_ms)
{
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        int ready = poll(&p, 1, timeout_ms);
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}

// Asks the terminal where its cursor is. Key presses that arrive before the
// answer are kept for line input.
void read_cursor_position()
{
    if (!console.terminal_output || !console.raw)
        return;
    emit("\x1b[6n");
    flush_output();
    std::string answer;
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(position_answer_ms);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0 || !wait_readable(console.keyboard_fd, static_cast<int>(left)))
            break;
        char byte;
        if (::read(console.keyboard_fd, &byte, 1) != 1)
            break;
        answer.push_back(byte);
        std::size_t start = answer.rfind("\x1b[");
        if (byte == 'R' && start != std::string::npos) {
            int row = 0, column = 0;
            if (std::sscanf(answer.c_str() + start, "\x1b[%d;%dR", &row, &column) == 2) {
                console.typed_ahead += answer.substr(0, start);
                console.grid.row = row - 1;
                console.grid.column = column - 1;
                console.grid.scroll_pending = false;
                grid_resize(console.grid, console.grid.width, console.grid.height);
                console.term_row = console.grid.row;
                console.term_column = console.grid.column;
                return;
            }
        }
    }
    // No answer: take column 0 of a row above the bottom, so that nothing is
    // deferred that the terminal would not defer.
    console.typed_ahead += answer;
    console.grid.row = 0;
    console.grid.column = 0;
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

KeyEvent next_key()
{
    for (;;) {
        unsigned char byte;
        if (!console.typed_ahead.empty()) {
            byte = static_cast<unsigned char>(console.typed_ahead[0]);
            console.typed_ahead.erase(0, 1);
        } else {
            flush_output();
            if (key_decoder_busy(console.keys) && console.keys.state == KeyDecoder::escape &&
                !wait_readable(console.keyboard_fd, escape_pause_ms)) {
                KeyEvent key = key_decoder_pause(console.keys);
                if (key.kind != KeyEvent::none)
                    return key;
            }
            ssize_t got = ::read(console.keyboard_fd, &byte, 1);
            if (got < 0 && errno == EINTR)
                continue;
            if (got != 1)
                return {KeyEvent::typed, 13};  // the terminal is gone
        }
        KeyEvent key = key_decoder_feed(console.keys, byte);
        if (key.kind != KeyEvent::none)
            return key;
    }
}

std::string read_line_without_keyboard()
{
    std::string line;
    char byte;
    flush_output();
    for (;;) {
        ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != 1 || byte == '\n')
            break;
        line.push_back(byte);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    line = utf8_to_cp1252(line);
    con_write(line);
    con_new_line();
    return line;
}

}  // namespace

void con_start()
{
    if (console.started)
        return;
    console.started = true;
    if (isatty(STDOUT_FILENO)) {
        console.out_fd = STDOUT_FILENO;
        console.terminal_output = true;
    } else if (isatty(STDERR_FILENO)) {
        console.out_fd = STDERR_FILENO;
        console.terminal_output = true;
    }
    console.keyboard_fd = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (console.keyboard_fd >= 0 && tcgetattr(console.keyboard_fd, &console.user_mode) != 0) {
        ::close(console.keyboard_fd);
        console.keyboard_fd = -1;
    }
    if (console.keyboard_fd >= 0) {
        signal_user_mode = console.user_mode;
        signal_keyboard_fd = console.keyboard_fd;
        if (console.terminal_output)
            signal_out_fd = console.out_fd;
        install_signal_handlers();
        enter_raw_mode();
    }
    if (console.terminal_output) {
        refresh_size();
        read_cursor_position();
        emit("\x1b[?25h" + sgr(console.foreground, console.background));
    }
}

void con_finish()
{
    if (!console.started)
        return;
    if (console.terminal_output)
        emit(attribute_reset);
    flush_output();
    // Keys read ahead but never used go back to the terminal for the shell,
    // where the system allows it.
    for (char byte : console.typed_ahead)
        if (ioctl(console.keyboard_fd, TIOCSTI, &byte) != 0)
            break;
    console.typed_ahead.clear();
    leave_raw_mode();
    if (console.keyboard_fd >= 0)
        ::close(console.keyboard_fd);
    console.keyboard_fd = -1;
    signal_out_fd = -1;
    console.started = false;
}

void con_hand_over()
{
    flush_output();
    leave_raw_mode();
}

void con_take_back()
{
    enter_raw_mode();
    if (console.terminal_output) {
        refresh_size();
        // The child may have written anywhere, so ask again; but not while
        // keys wait, which the answer would have to be read past.
        if (console.typed_ahead.empty() && !wait_readable(console.keyboard_fd, 0)) {
            read_cursor_position();
        } else {
            // The terminal echoed those keys on the cursor's row; the child
            // was started at column 0, so go back there.
            console.grid.column = 0;
            console.term_column = 0;
            emit("\r");
        }
    }
}

void con_set_colour(int foreground, int background)
{
    if (static_cast<unsigned>(foreground) <= 15)
        console.foreground = foreground;
    if (static_cast<unsigned>(background) <= 15)
        console.background = background;
    // Set at once, as Windows sets the console's own attribute: text that a
    // child program writes takes it too.
    if (console.terminal_output)
        emit(sgr(console.foreground, console.background));
}

void con_write(const std::string& text)
{
    if (text.empty())
        return;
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
    if (!console.terminal_output) {
        emit("\n");
        return;
    }
    refresh_size();
    std::string out;
    carry_out(out, grid_new_line(console.grid), std::u32string());
    emit(out);
}

std::string con_read_line()
{
    if (console.keyboard_fd < 0)
        return read_line_without_keyboard();
    std::string line;  // one byte per code unit typed
    for (;;) {
        KeyEvent key = next_key();
        if (key.kind != KeyEvent::typed)
            continue;  // extended keys do nothing here
        char32_t c = key.character;
        if (c == 8) {
            if (line.empty())
                continue;
            line.pop_back();
            if (!console.terminal_output)
                continue;
            refresh_size();
            grid_step_back(console.grid);
            std::string out;
            move_terminal_cursor(out, console.grid.row, console.grid.column);
            out += ' ';
            ++console.term_column;
            move_terminal_cursor(out, console.grid.row, console.grid.column);
            emit(out);
        } else if (c == 13) {
            con_new_line();
            return line;
        } else if (c >= 32 && line.size() < line_input_limit) {
            char byte = static_cast<char>(unicode_to_cp1252(c));
            line.push_back(byte);
            con_write(std::string(1, byte));
        }
    }
}

bool con_key_waiting()
{
    flush_output();
    if (console.keyboard_fd < 0 || !console.typed_ahead.empty())
        return true;
    return wait_readable(console.keyboard_fd, 0);
}

void con_wait_for_key()
{
    flush_output();
    if (console.keyboard_fd < 0 || !console.typed_ahead.empty())
        return;
    pollfd p{console.keyboard_fd, POLLIN, 0};
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
}
