// Process, environment and file-system services on Windows.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/win32.h"
#include "platform/portable/codepage.h"
#include "platform/portable/command_tail.h"
#include "platform/portable/console_handover.h"
#include "platform/console.h"
#include "platform/portable/interpreter_command.h"
#include "platform/portable/program_end.h"
#include "platform/system.h"

namespace {

// The part of a name or command line that the platform is given.
constexpr std::size_t service_name_limit = 256;
constexpr DWORD not_plain =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;

std::wstring platform_name(const std::string& name)
{
    return widen(name.substr(0, service_name_limit));
}

bool is_dot_entry(const wchar_t* name)
{
    return (name[0] == L'.' && name[1] == 0) ||
           (name[0] == L'.' && name[1] == L'.' && name[2] == 0);
}

bool plain_file(const WIN32_FIND_DATAW& entry)
{
    return !(entry.dwFileAttributes & not_plain) && !is_dot_entry(entry.cFileName);
}

// Walks the entries that match name; visit returns false to stop early.
template <class Visit> void search(const std::wstring& name, Visit visit)
{
    if (name.empty())
        return;
    WIN32_FIND_DATAW entry;
    HANDLE found = quietly([&] { return FindFirstFileW(name.c_str(), &entry); });
    if (found == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!visit(entry))
            break;
    } while (quietly([&] { return FindNextFileW(found, &entry); }));
    FindClose(found);
}

// The tool refuses the Windows 9x family. A 64-bit build never meets that
// refusal (only NT runs 64-bit programs); the check stays so that the rule
// holds for any build.
bool platform_is_nt()
{
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(&version))
        return true;  // only the NT family can run this program at all then
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

}  // namespace

void sys_start(int, char**)
{
    if (!platform_is_nt()) {
        MessageBoxA(nullptr, "Win98 No Support", nullptr, MB_OK | MB_TASKMODAL | MB_SETFOREGROUND);
        ExitProcess(255);
    }
    // The tail from the command line as the platform gave it: the C
    // runtime's argument splitting would lose blanks and quotes. Help and
    // version switches as Windows users type them are taken here.
    const wchar_t* line = GetCommandLineW();
    std::string tail = narrow(command_tail_of(std::wstring(line ? line : L"")));
    CommandArguments arguments;
    arguments.tail = windows_switch_of(tail);
    command_arguments_keep(std::move(arguments));
}

SystemFamily sys_family()
{
    return SystemFamily::windows;
}

std::string sys_environment(const std::string& name)
{
    std::wstring wide_name = platform_name(name);
    if (wide_name.empty())
        return {};
    // Values of any length: the platform says how much room it needs.
    std::vector<wchar_t> value(256);
    for (;;) {
        DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(),
                                               static_cast<DWORD>(value.size()));
        if (length == 0)
            return {};
        if (length < value.size())
            return narrow(std::wstring(value.data(), length));
        value.resize(length);
    }
}

std::string sys_find_program(const std::string& file_name, std::string& reason)
{
    reason.clear();  // a directory's files are the user's on Windows
    return file_find(file_name);
}

namespace {

// Whether a program file is one Windows can start: a .EXE file begins with
// "MZ". The command interpreter would only say so on the console, and the
// run would then read an empty listing.
bool startable(const std::string& program)
{
    std::size_t dot = program.rfind('.');
    std::string extension = dot == std::string::npos ? "" : program.substr(dot);
    for (char& c : extension)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    if (extension != ".EXE")
        return true;
    std::wstring name = platform_name(program);
    HANDLE file = quietly([&] {
        return CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    });
    if (file == INVALID_HANDLE_VALUE)
        return true;  // the interpreter then says why
    char start[2] = {};
    DWORD got = 0;
    quietly([&] { return ReadFile(file, start, sizeof start, &got, nullptr); });
    CloseHandle(file);
    return got == sizeof start && start[0] == 'M' && start[1] == 'Z';
}

}  // namespace

namespace {

// The interpreter and whatever it starts run in a job of their own, which
// goes with the program however it ends (the system ends the job's
// processes when its last handle closes), so that nothing it started runs
// on alone. None where the system cannot make one.
HANDLE make_child_job()
{
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr)
        return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits)) {
        CloseHandle(job);
        return nullptr;
    }
    return job;
}

// Ends every process of the job (or the interpreter alone, without one) and
// waits until they are gone, so that none holds the output file open.
void end_child(HANDLE job, HANDLE process)
{
    if (job == nullptr) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, INFINITE);
        return;
    }
    TerminateJobObject(job, 1);
    WaitForSingleObject(process, INFINITE);
    for (;;) {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
        if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting,
                                       sizeof accounting, nullptr) ||
            accounting.ActiveProcesses == 0)
            return;
        Sleep(10);
    }
}

long long size_of(const std::wstring& name)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// A file that the ended child may still have held a moment ago.
void remove_output(const std::wstring& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (quietly([&] { return DeleteFileW(name.c_str()); }) ||
            GetLastError() == ERROR_FILE_NOT_FOUND)
            return;
        Sleep(10);
    }
}

// How often a child's output is measured against its limit.
constexpr DWORD output_check_ms = 50;

// Error output past the limit is kept up to it; none at all is no file.
void keep_error_output(const std::wstring& name, long long limit)
{
    long long size = size_of(name);
    if (size == 0) {
        remove_output(name);
        return;
    }
    if (limit <= 0 || size <= limit)
        return;
    HANDLE file = quietly([&] {
        return CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    });
    if (file == INVALID_HANDLE_VALUE)
        return;
    LARGE_INTEGER end{};
    end.QuadPart = limit;
    if (SetFilePointerEx(file, end, nullptr, FILE_BEGIN))
        SetEndOfFile(file);
    CloseHandle(file);
}

}  // namespace

RunOutcome sys_run_and_wait(const std::string& program, const std::string& argument,
                            const std::string& output_file, const std::string& error_file,
                            const ChildLimits& limits, std::string& reason)
{
    forget_program_end();
    if (!program.empty() && !startable(program)) {
        reason = program + " cannot be started: " + cause_of(ERROR_BAD_EXE_FORMAT);
        return RunOutcome::not_started;
    }
    std::string interpreter = sys_environment("comspec");
    if (interpreter.empty() || program.empty()) {
        reason = interpreter.empty() ? "No command interpreter is set (COMSPEC)"
                                     : "No program was named";
        return RunOutcome::not_started;
    }
    std::string line = interpreter_command(interpreter, interpreter_program_of(program), argument,
                                           output_file, error_file);
    std::wstring wide = widen(line);
    std::vector<wchar_t> buffer(wide.begin(), wide.end());  // CreateProcessW may write to it
    buffer.push_back(L'\0');

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION child{};
    HANDLE job = make_child_job();
    con_hand_over();
    // Started suspended, so that it is in the job before it can start anything.
    BOOL started = quietly([&] {
        return CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE,
                              NORMAL_PRIORITY_CLASS | CREATE_SUSPENDED, nullptr, nullptr,
                              &startup, &child);
    });
    if (!started) {
        DWORD error = GetLastError();
        con_take_back();
        if (job)
            CloseHandle(job);
        reason =
            "The command interpreter " + interpreter + " cannot be started: " + cause_of(error);
        return RunOutcome::not_started;
    }
    if (job && !AssignProcessToJobObject(job, child.hProcess)) {
        CloseHandle(job);  // a job that does not allow one of its own: the interpreter alone
        job = nullptr;
    }
    ResumeThread(child.hThread);

    std::wstring output_name = platform_name(output_file);
    std::wstring error_name = platform_name(error_file);
    RunOutcome outcome = RunOutcome::ran;
    bool noticed = false;
    ULONGLONG began = GetTickCount64();
    for (;;) {
        long long elapsed = static_cast<long long>(GetTickCount64() - began);
        if (limits.time_limit_ms > 0 && elapsed >= limits.time_limit_ms) {
            outcome = RunOutcome::timed_out;
            break;
        }
        if (limits.output_limit > 0 && size_of(output_name) > limits.output_limit) {
            outcome = RunOutcome::output_too_large;
            break;
        }
        // Error output past the limit stops the program, as on POSIX.
        if (limits.output_limit > 0 && size_of(error_name) > limits.output_limit)
            break;
        if (limits.notice && !noticed && elapsed >= limits.notice_after_ms) {
            noticed = true;
            limits.notice();
        }
        long long wait_ms = limits.time_limit_ms > 0 ? limits.time_limit_ms - elapsed : INFINITE;
        if (limits.notice && !noticed)
            wait_ms = std::min<long long>(wait_ms, limits.notice_after_ms - elapsed);
        if (limits.output_limit > 0)
            wait_ms = std::min<long long>(wait_ms, output_check_ms);
        if (WaitForSingleObject(child.hProcess, static_cast<DWORD>(std::max(wait_ms, 1LL))) ==
            WAIT_OBJECT_0)
            break;
    }
    // The whole job goes with the interpreter: nothing it started runs on alone.
    end_child(job, child.hProcess);
    DWORD code = 0;
    // The interpreter ends with the encoder's exit code.
    if (outcome == RunOutcome::ran && GetExitCodeProcess(child.hProcess, &code))
        note_program_exit(code);
    if (job)
        CloseHandle(job);
    con_take_back();
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    if (outcome == RunOutcome::ran && limits.output_limit > 0 &&
        size_of(output_name) > limits.output_limit)
        outcome = RunOutcome::output_too_large;
    if (outcome == RunOutcome::output_too_large)
        reason = reason_output_limit(program, limits.output_limit);
    if (outcome == RunOutcome::timed_out) {
        reason = reason_time_limit(program, limits.time_limit_ms);
        remove_output(output_name);  // nothing of a program that did not finish is left
        remove_output(error_name);
    } else {
        keep_error_output(error_name, limits.output_limit);
    }
    return outcome;
}

// The child's command line goes out as UTF-16 made from the ANSI code page;
// a program that reads it as ANSI text gets the same bytes back.
std::string sys_argument_bytes(const std::string& argument)
{
    return argument;
}

std::string sys_argument_text(const std::string& bytes)
{
    return bytes;
}

std::string sys_message_text(const std::string& words)
{
    return words;
}

std::string sys_shown_text(const std::string& name)
{
    return cp1252_shown(name);
}

std::string file_find(const std::string& name)
{
    std::string result;
    search(platform_name(name), [&](const WIN32_FIND_DATAW& entry) {
        if (!plain_file(entry))
            return true;
        result = narrow(entry.cFileName);
        return false;
    });
    return result;
}

bool file_remove(const std::string& name, std::string& reason)
{
    std::wstring pattern = platform_name(name);
    std::size_t cut = pattern.find_last_of(L"\\/:");
    std::wstring directory = cut == std::wstring::npos ? L"" : pattern.substr(0, cut + 1);
    bool all_gone = true;
    search(pattern, [&](const WIN32_FIND_DATAW& entry) {
        if (is_dot_entry(entry.cFileName))
            return true;
        std::string shown = narrow(entry.cFileName);
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            reason = shown + " is a directory";
            all_gone = false;
            return false;
        }
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
            reason = shown + " is read-only";
            all_gone = false;
            return false;
        }
        std::wstring path = directory + entry.cFileName;
        if (!quietly([&] { return DeleteFileW(path.c_str()); })) {
            DWORD error = GetLastError();
            reason = error == ERROR_SHARING_VIOLATION ? shown + " is held open by another program"
                                                      : directory_reason(error);
            all_gone = false;
            return false;
        }
        return true;
    });
    return all_gone;
}

namespace {

// The lock file of the directory hold: created new, shared with no one,
// removed by the system when this process lets it go or ends in any way.
const wchar_t lock_file_name[] = L"SYMPACKER.LCK";
HANDLE directory_hold = INVALID_HANDLE_VALUE;

// A lock file that no process holds open is one that its run left behind
// (a system that went down with it): it is removed, and true. One that a
// run holds cannot be opened, as it is shared with no one.
bool remove_stale_lock()
{
    HANDLE stale = quietly([&] {
        return CreateFileW(lock_file_name, DELETE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    });
    if (stale == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(stale);
    return true;
}

}  // namespace

DirectoryHold sys_hold_directory(int wait_ms, std::string& reason)
{
    if (directory_hold != INVALID_HANDLE_VALUE)
        return DirectoryHold::held;
    int stale_locks_removed = 0;
    for (int waited = 0;; waited += 50) {
        directory_hold = quietly([&] {
            return CreateFileW(lock_file_name, GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        });
        if (directory_hold != INVALID_HANDLE_VALUE)
            return DirectoryHold::held;
        DWORD error = GetLastError();
        // (A few times at most: a file system that does not remove it on
        // close would keep this run taking it over.)
        if ((error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) &&
            stale_locks_removed < 3 && remove_stale_lock()) {
            ++stale_locks_removed;
            continue;
        }
        bool lock_file_there =
            error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
            error == ERROR_SHARING_VIOLATION ||
            quietly([&] { return GetFileAttributesW(lock_file_name); }) != INVALID_FILE_ATTRIBUTES;
        // A directory that cannot be written: this run cannot change it, so
        // it goes on without a hold.
        if (!lock_file_there && (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT))
            return DirectoryHold::held;
        // Otherwise only another run's lock file, or one it is just letting
        // go of, makes this run wait.
        if (!lock_file_there) {
            reason = "The directory cannot be locked: " + cause_of(error);
            return DirectoryHold::failed;
        }
        if (waited >= wait_ms)
            return DirectoryHold::in_use;
        Sleep(50);
    }
}

void sys_release_directory()
{
    if (directory_hold != INVALID_HANDLE_VALUE) {
        CloseHandle(directory_hold);
        directory_hold = INVALID_HANDLE_VALUE;
    }
}

void sys_end(uint32_t exit_code)
{
    con_finish();
    ExitProcess(exit_code);
}

// sys_run_and_wait never reports an interruption here: Ctrl+C reaches the
// child in the same console, and this program ends as the console ends it.
void sys_end_interrupted()
{
    sys_end(1);
}
