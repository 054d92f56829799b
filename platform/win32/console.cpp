// Console services on the Windows console: the screen buffer is a grid of
// cells written with WriteConsoleOutputW, scrolled with
// ScrollConsoleScreenBufferW, and the keyboard is read as key events from the
// console input buffer. The cursor model (wrap at once, deferred scroll on the
// bottom row) is the shared cell_grid; this file carries out its steps.
//
// The screen is standard output when that is a console; the keyboard is then
// standard input when that is the console too. Otherwise the line comes from
// standard input as it is and nothing waits for a key; with standard output
// redirected (a file, a pipe), the text goes there as plain lines and the
// errors and warnings go to standard error, as on POSIX.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/portable/cell_grid.h"
#include "platform/portable/codepage.h"
#include "platform/portable/console_colours.h"
#include "platform/portable/console_handover.h"
#include "platform/portable/line_editor.h"
#include "platform/win32/win32.h"

namespace {

constexpr DWORD output_mode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;  // 3
constexpr DWORD input_mode = 0;  // no line editing, no echo, Ctrl+C as a key

struct Console {
    bool started = false;
    HANDLE output = INVALID_HANDLE_VALUE;  // a console screen buffer, or none
    HANDLE keyboard = INVALID_HANDLE_VALUE;
    // The console input that the run's mode is set on, and the user's mode
    // from before, given back while a child program runs.
    HANDLE mode_input = INVALID_HANDLE_VALUE;
    DWORD user_input_mode = 0;
    bool user_mode_known = false;
    CellGrid grid;
    ConsoleColours colours;
    // Set by a Ctrl+C or Ctrl+Break that arrives as a control event while the
    // program waits for a key (manual reset).
    HANDLE interrupted = nullptr;
    // No other process shares the console: its window closes with the
    // program.
    bool window_of_its_own = false;
    // Standard output is no console: plain lines go to these handles.
    bool plain = false;
    HANDLE report = INVALID_HANDLE_VALUE;  // standard output
    HANDLE diagnostics = INVALID_HANDLE_VALUE;  // standard error
    HANDLE plain_to = INVALID_HANDLE_VALUE;  // where text goes now
    DWORD output_error = 0;  // why text for standard output was lost; 0: none
    std::string row_text;  // plain text written since the last line end
};

Console console;

// What a Ctrl+C or Ctrl+Break does when it arrives as a console control
// event rather than as a key: Windows raises the event for Ctrl+Break always
// and for Ctrl+C where the input mode processes it, Wine's console for the
// terminal's interrupt key always. The control handler runs on a thread of
// its own, so it only signals the thread that reads, except while that
// thread is blocked on standard input, where leaving at once is safe.
enum InterruptRole : LONG {
    interrupt_ignored,  // elsewhere; while the encoder runs, Ctrl+C is its to act on
    interrupt_signalled,  // the prompt or the final key wait: console.interrupted is set
    interrupt_leaves,  // the prompt's line is read from standard input: the program ends
};
volatile LONG interrupt_role = interrupt_ignored;

void set_interrupt_role(InterruptRole role)
{
    if (role == interrupt_signalled && console.interrupted)
        ResetEvent(console.interrupted);
    InterlockedExchange(&interrupt_role, role);
}

bool has_output()
{
    return console.output != INVALID_HANDLE_VALUE;
}

bool has_keyboard()
{
    return console.keyboard != INVALID_HANDLE_VALUE;
}

bool is_console(HANDLE handle)
{
    DWORD mode;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

WORD attribute()
{
    return static_cast<WORD>(colour_attribute(console.colours));
}

BOOL WINAPI control_handler(DWORD event)
{
    // Ctrl+C, Ctrl+Break and closing the window are handled; log-off and
    // shut-down go on to the default handling.
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        LONG role =
            InterlockedCompareExchange(&interrupt_role, interrupt_ignored, interrupt_leaves);
        if (role == interrupt_leaves) {
            // Nothing is written or held yet, and the reading thread stays
            // off the console (read_line_without_keyboard): the user leaves,
            // as from the keyboard.
            con_new_line();
            con_finish();
            ExitProcess(1);
        }
        if (role == interrupt_signalled && console.interrupted)
            SetEvent(console.interrupted);
        return TRUE;
    }
    return event == CTRL_CLOSE_EVENT;
}

// Takes the buffer's size and, when something else moved the cursor (a
// child program writing to the console), its position; a scroll that was
// deferred no longer applies then.
void sync_grid()
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(console.output, &info))
        return;
    grid_resize(console.grid, info.dwSize.X, info.dwSize.Y);
    if (info.dwCursorPosition.X != console.grid.column ||
        info.dwCursorPosition.Y != console.grid.row)
        grid_adopt_cursor(console.grid, info.dwCursorPosition.Y, info.dwCursorPosition.X);
}

// Rows 1 to the last move to row 0 and the last row is blanked in the
// current colours. (Moving the whole buffer to row -1 says the same, but
// Wine's console refuses a destination outside the buffer.) Should the
// console refuse this too, a line feed written on the bottom row scrolls it.
void scroll_one_row()
{
    SHORT last_row = static_cast<SHORT>(console.grid.height - 1);
    CHAR_INFO fill;
    fill.Char.UnicodeChar = L' ';
    fill.Attributes = attribute();
    if (last_row > 0) {
        SMALL_RECT below_top{0, 1, static_cast<SHORT>(console.grid.width - 1), last_row};
        if (ScrollConsoleScreenBufferW(console.output, &below_top, nullptr, COORD{0, 0}, &fill))
            return;
    }
    SetConsoleCursorPosition(console.output, COORD{0, last_row});
    DWORD written = 0;
    WriteConsoleW(console.output, L"\n", 1, &written, nullptr);
}

void put_cells(const wchar_t* units, std::size_t count, int row, int column)
{
    if (count == 0)
        return;
    std::vector<CHAR_INFO> cells(count);
    // Control codes as the code page 437 glyphs that the raster font draws
    // for them (C1 codes as '?'), so that every font shows the same, and a
    // console mirrored onto a terminal (Wine's) never passes an Esc of a
    // message on to the terminal as one.
    for (std::size_t i = 0; i < count; ++i) {
        cells[i].Char.UnicodeChar = static_cast<wchar_t>(cell_glyph(units[i]));
        cells[i].Attributes = attribute();
    }
    SMALL_RECT region{static_cast<SHORT>(column), static_cast<SHORT>(row),
                      static_cast<SHORT>(column + static_cast<int>(count) - 1),
                      static_cast<SHORT>(row)};
    WriteConsoleOutputW(console.output, cells.data(), COORD{static_cast<SHORT>(count), 1},
                        COORD{0, 0}, &region);
}

void place_cursor()
{
    SetConsoleCursorPosition(console.output, COORD{static_cast<SHORT>(console.grid.column),
                                                   static_cast<SHORT>(console.grid.row)});
}

// The cursor follows each piece of text as it is placed, as it would follow
// text written as a stream. The result is the same; but a console that
// mirrors the buffer onto a terminal with relative moves (Wine's) never has
// to move back up to a cursor left behind, which it cannot do reliably.
void follow_step(const GridStep& step)
{
    int row = step.row;
    int column = step.column + static_cast<int>(step.count);
    if (column >= console.grid.width) {
        column = 0;
        if (row < console.grid.height - 1)
            ++row;
    }
    SetConsoleCursorPosition(console.output,
                             COORD{static_cast<SHORT>(column), static_cast<SHORT>(row)});
}

void carry_out(const std::vector<GridStep>& steps, const std::wstring& units)
{
    for (const GridStep& step : steps) {
        if (step.kind == GridStep::scroll) {
            scroll_one_row();
        } else {
            put_cells(units.data() + step.first, step.count, step.row, step.column);
            follow_step(step);
        }
    }
    place_cursor();
}

// Bytes to the stream in use when standard output is no console. A write to
// standard output that fails is remembered for con_output_complete; nothing
// more goes there then.
void write_plain_bytes(const std::string& bytes)
{
    HANDLE to = console.plain_to;
    bool report = to == console.report;
    if (bytes.empty() || to == nullptr || to == INVALID_HANDLE_VALUE ||
        (report && console.output_error != 0))
        return;
    for (std::size_t done = 0; done < bytes.size();) {
        DWORD written = 0;
        if (!WriteFile(to, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written,
                       nullptr) ||
            written == 0) {
            DWORD error = GetLastError();
            if (report)
                console.output_error = error != 0 ? error : ERROR_WRITE_FAULT;
            return;
        }
        done += written;
    }
}

// Plain text as the console would show its cells: control codes as their
// glyphs, in the ANSI code page.
void write_plain(const std::string& text)
{
    std::wstring units = widen(text);
    for (wchar_t& unit : units)
        unit = static_cast<wchar_t>(cell_glyph(unit));
    write_plain_bytes(narrow(units));
}

void write_units(const std::wstring& units)
{
    if (units.empty() || !has_output())
        return;
    sync_grid();
    carry_out(grid_write(console.grid, units.size()), units);
}

enum class KeyClass { ignorable, character, extended };

bool modifier_or_lock(WORD key)
{
    switch (key) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL: return true;
    default: return false;
    }
}

KeyClass classify(const INPUT_RECORD& record)
{
    if (record.EventType != KEY_EVENT)
        return KeyClass::ignorable;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    if (!key.bKeyDown || modifier_or_lock(key.wVirtualKeyCode))
        return KeyClass::ignorable;
    bool alt = (key.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
    bool letter = key.wVirtualKeyCode >= 'A' && key.wVirtualKeyCode <= 'Z';
    if ((alt && letter) || key.uChar.UnicodeChar == 0)
        return KeyClass::extended;
    return KeyClass::character;
}

enum class Input { waiting, interrupt, gone };

// Blocks until the input buffer holds an event (waiting) or a Ctrl+C arrived
// as a control event (interrupt); gone when neither can come.
Input wait_for_input()
{
    HANDLE handles[2] = {console.keyboard, console.interrupted};
    DWORD count = console.interrupted ? 2 : 1;
    switch (WaitForMultipleObjects(count, handles, FALSE, INFINITE)) {
    case WAIT_OBJECT_0: return Input::waiting;
    case WAIT_OBJECT_0 + 1: return Input::interrupt;
    default: return Input::gone;
    }
}

// The next key press that is not ignorable, taken out of the input buffer;
// interrupt for a Ctrl+C that came as a control event instead.
Input next_key(INPUT_RECORD& record)
{
    for (;;) {
        Input input = wait_for_input();
        if (input != Input::waiting)
            return input;
        DWORD got = 0;
        if (!ReadConsoleInputW(console.keyboard, &record, 1, &got))
            return Input::gone;
        if (got == 1 && classify(record) != KeyClass::ignorable)
            return Input::waiting;
    }
}

void rub_out_last_cell()
{
    if (!has_output())
        return;
    sync_grid();
    if (!grid_step_back(console.grid))
        return;
    const wchar_t blank = L' ';
    put_cells(&blank, 1, console.grid.row, console.grid.column);
    place_cursor();
}

// Without a console keyboard: one line from standard input, so that a
// scripted run gets its message and nothing waits for keys that never come.
DWORD input_error = 0;  // why standard input could not be read

long read_standard_input(void*, char* buffer, std::size_t size)
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE) {
        input_error = ERROR_INVALID_HANDLE;  // started without one
        return -1;
    }
    DWORD got = 0;
    if (!ReadFile(input, buffer, static_cast<DWORD>(size), &got, nullptr)) {
        DWORD error = GetLastError();
        // A pipe whose writer has closed it has ended, like a file.
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
            return 0;
        input_error = error;
        return -1;
    }
    return static_cast<long>(got);
}

ReadOutcome read_line_without_keyboard(std::string& line, std::string& reason)
{
    // Typed at the console while the text goes elsewhere: the prompt is
    // shown where the typing is (the console echoes the line itself).
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (console.plain && console.plain_to == console.report &&
        is_console(GetStdHandle(STD_INPUT_HANDLE)) && is_console(error) &&
        !console.row_text.empty()) {
        std::wstring prompt = widen(console.row_text);
        DWORD written = 0;
        WriteConsoleW(error, prompt.data(), static_cast<DWORD>(prompt.size()), &written, nullptr);
    }
    set_interrupt_role(interrupt_leaves);
    LineRead read = read_piped_line(read_standard_input, nullptr, false);
    if (InterlockedExchange(&interrupt_role, interrupt_ignored) != interrupt_leaves)
        Sleep(INFINITE);  // a Ctrl+C came first: the control handler ends the program
    return finish_piped_line(
        read, line, reason,
        [] {
            return input_error == ERROR_INVALID_HANDLE ? std::string("There is no standard input")
                                                       : sentence(cause_of(input_error));
        },
        con_write, con_new_line);
}

}  // namespace

void con_start()
{
    if (console.started)
        return;
    console.started = true;
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    // The keyboard only when standard input and standard output are the
    // console's: redirected input (a file, a pipe, a batch file's echo) is
    // where the line comes from then, and no key is waited for; with
    // redirected output the console reads the line in its own mode.
    bool screen = is_console(output);
    if (screen && is_console(input))
        console.keyboard = CreateFileA("CONIN$", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, 0, nullptr);
    console.interrupted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // A console that no other process shares was made for this program (a
    // double-click in Explorer): its window closes when the program ends.
    DWORD processes[2];
    console.window_of_its_own = GetConsoleProcessList(processes, 2) == 1;
    if (screen) {
        console.output = output;
    } else {
        console.plain = true;
        console.report = output;
        console.diagnostics = error;
        console.plain_to = output;
    }

    if (has_output())
        SetConsoleMode(console.output, output_mode);
    if (has_keyboard()) {
        console.mode_input = input;
        console.user_mode_known =
            GetConsoleMode(console.mode_input, &console.user_input_mode) != 0;
        SetConsoleMode(console.mode_input, input_mode);
    }
    SetConsoleCtrlHandler(control_handler, TRUE);

    if (has_output()) {
        CONSOLE_CURSOR_INFO cursor;
        if (!GetConsoleCursorInfo(console.output, &cursor) || cursor.dwSize == 0) {
            cursor.dwSize = 10;
            cursor.bVisible = TRUE;
            SetConsoleCursorInfo(console.output, &cursor);
        }
        CONSOLE_SCREEN_BUFFER_INFO info;
        if (GetConsoleScreenBufferInfo(console.output, &info)) {
            grid_resize(console.grid, info.dwSize.X, info.dwSize.Y);
            grid_adopt_cursor(console.grid, info.dwCursorPosition.Y, info.dwCursorPosition.X);
        }
    }
    console.colours = ConsoleColours{};
    console.grid.scroll_pending = false;
}

void con_finish()
{
    // The modes, the attribute and the cursor stay as the run left them;
    // only the keyboard connection goes.
    if (has_keyboard())
        CloseHandle(console.keyboard);
    console.keyboard = INVALID_HANDLE_VALUE;
}

void con_hand_over()
{
    // With the user's mode (processed input, as a console normally has it)
    // Ctrl+C raises CTRL_C_EVENT for every process of the console: the child
    // ends, and the control handler keeps this program going.
    if (console.user_mode_known)
        SetConsoleMode(console.mode_input, console.user_input_mode);
}

void con_take_back()
{
    if (console.user_mode_known)
        SetConsoleMode(console.mode_input, input_mode);
}

void con_set_colour(int foreground, int background)
{
    console.colours = colours_after(console.colours, foreground, background);
    // The console's own attribute too: text a child writes takes it.
    if (has_output())
        SetConsoleTextAttribute(console.output, attribute());
}

void con_write(const std::string& text)
{
    if (console.plain) {
        console.row_text += text;
        write_plain(text);
        return;
    }
    write_units(widen(text));
}

void con_new_line()
{
    if (console.plain) {
        console.row_text.clear();
        write_plain_bytes("\r\n");
        return;
    }
    if (!has_output())
        return;
    sync_grid();
    carry_out(grid_new_line(console.grid), std::wstring());
}

void con_use_stream(ConStream stream)
{
    console.plain_to = stream == ConStream::diagnostics ? console.diagnostics : console.report;
}

int con_width()
{
    return 0;
}

bool con_output_complete(std::string& reason)
{
    DWORD error = console.output_error;
    if (error == 0)
        return true;
    // A reader that has gone (| more, closed early) is nothing to tell.
    if (error != ERROR_NO_DATA && error != ERROR_BROKEN_PIPE)
        reason = sentence(cause_of(error));
    return false;
}

ReadOutcome con_read_line(std::string& result, std::string& reason)
{
    result.clear();
    if (!has_keyboard())
        return read_line_without_keyboard(result, reason);
    CONSOLE_CURSOR_INFO cursor{};
    bool was_hidden =
        has_output() && GetConsoleCursorInfo(console.output, &cursor) && !cursor.bVisible;
    if (was_hidden) {
        CONSOLE_CURSOR_INFO shown = cursor;
        shown.bVisible = TRUE;
        SetConsoleCursorInfo(console.output, &shown);
    }
    // Ctrl+C: the user leaves; nothing has been written yet.
    auto leave = [&] {
        set_interrupt_role(interrupt_ignored);
        con_new_line();
        if (was_hidden)
            SetConsoleCursorInfo(console.output, &cursor);
        con_finish();
        ExitProcess(1);
    };
    set_interrupt_role(interrupt_signalled);
    std::wstring line;
    INPUT_RECORD record;
    bool finished = false;
    for (Input input; !finished && (input = next_key(record)) != Input::gone;) {
        if (input == Input::interrupt)
            leave();
        if (classify(record) != KeyClass::character)
            continue;  // extended keys do nothing here
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        wchar_t unit = key.uChar.UnicodeChar;
        for (WORD repeat = key.wRepeatCount ? key.wRepeatCount : 1; repeat > 0 && !finished;
             --repeat) {
            switch (line_action(windows_keyboard, line.size(), unit)) {
            case LineAction::append:
                line.push_back(unit);
                write_units(std::wstring(1, unit));
                break;
            case LineAction::rub_out:
                line.pop_back();
                rub_out_last_cell();
                break;
            case LineAction::finish: finished = true; break;
            case LineAction::interrupt: leave(); break;
            default: break;
            }
        }
    }
    set_interrupt_role(interrupt_ignored);
    con_new_line();
    if (was_hidden)
        SetConsoleCursorInfo(console.output, &cursor);
    result = narrow(line);
    return ReadOutcome::line;
}

namespace {

// True when a key press is next in the input buffer, which keeps it; the
// ignorable events before it are taken out.
bool key_waiting()
{
    if (!has_keyboard())
        return true;
    for (;;) {
        INPUT_RECORD record;
        DWORD got = 0;
        if (!PeekConsoleInputW(console.keyboard, &record, 1, &got))
            return true;  // the keyboard is gone: nothing is ever waited for
        if (got == 0)
            return false;
        if (classify(record) != KeyClass::ignorable)
            return true;  // left in the input buffer
        ReadConsoleInputW(console.keyboard, &record, 1, &got);
    }
}

}  // namespace

bool con_has_keyboard()
{
    return has_keyboard();
}

void con_wait_for_key()
{
    // The input handle is signalled while the buffer holds any event; the
    // ignorable ones are taken out by key_waiting, so this never spins. A
    // Ctrl+C that comes as a control event ends the wait as its key would.
    set_interrupt_role(interrupt_signalled);
    while (!key_waiting())
        if (wait_for_input() != Input::waiting)
            break;
    set_interrupt_role(interrupt_ignored);
}

bool con_window_closes_at_exit()
{
    return console.window_of_its_own;
}
