// Process, environment and file-system services on Windows.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/win32.h"
#include "platform/portable/command_tail.h"
#include "platform/portable/console_handover.h"
#include "platform/console.h"
#include "platform/portable/interpreter_command.h"
#include "platform/system.h"

namespace {

constexpr std::size_t name_limit = 256;
constexpr DWORD volume_label = 0x8;  // an old attribute that deletion passes over
constexpr DWORD not_plain =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;

std::wstring platform_name(const std::string& name)
{
    return widen(name.substr(0, name_limit));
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

// Walks the entries that match name; visit gives false to stop early.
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
    // runtime's argument splitting would lose blanks and quotes.
    const wchar_t* line = GetCommandLineW();
    command_tail_keep(narrow(command_tail_of(std::wstring(line ? line : L""))));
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

std::string sys_find_program(const std::string& file_name)
{
    return file_find(file_name);
}

int sys_run_and_wait(const std::string& program, const std::string& argument,
                     const std::string& output_file)
{
    std::string interpreter = sys_environment("comspec");
    if (interpreter.empty() || program.empty())
        return sys_not_started;
    std::string line =
        interpreter_command(interpreter, command_word_of(program), argument, output_file);
    std::wstring wide = widen(line);
    std::vector<wchar_t> buffer(wide.begin(), wide.end());  // CreateProcessW may write to it
    buffer.push_back(L'\0');

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION child{};
    con_hand_over();
    BOOL started = quietly([&] {
        return CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE,
                              NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &child);
    });
    if (!started) {
        con_take_back();
        return sys_not_started;
    }
    WaitForSingleObject(child.hProcess, INFINITE);
    con_take_back();
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return static_cast<int>(code);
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

bool file_delete(const std::string& name)
{
    std::wstring pattern = platform_name(name);
    std::size_t cut = pattern.find_last_of(L"\\/:");
    std::wstring directory = cut == std::wstring::npos ? L"" : pattern.substr(0, cut + 1);
    bool all_gone = true;
    search(pattern, [&](const WIN32_FIND_DATAW& entry) {
        if (!plain_file(entry) || (entry.dwFileAttributes & volume_label))
            return true;
        std::wstring path = directory + entry.cFileName;
        if (!quietly([&] { return DeleteFileW(path.c_str()); })) {
            all_gone = false;
            return false;
        }
        return true;
    });
    return all_gone;
}

bool file_replace(const std::string& from, const std::string& to)
{
    std::wstring source = platform_name(from);
    std::wstring target = platform_name(to);
    if (source.empty() || target.empty())
        return false;
    // A read-only target is kept: Windows refuses to replace one, and so
    // must every file system this runs on (Wine's, as root, does not).
    DWORD attributes = quietly([&] { return GetFileAttributesW(target.c_str()); });
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return false;
    // Fails, leaving both files, while the target is held open.
    return quietly([&] {
               return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
           }) != FALSE;
}

void sys_end(uint32_t exit_code)
{
    con_finish();
    ExitProcess(exit_code);
}
