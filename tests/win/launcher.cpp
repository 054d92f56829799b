// Starts a program with an exact command line, as Windows hands it over, so
// that the tests can give sympacker.exe command lines no shell would make.
//
//   launcher.exe [--line=FILE] [--unset=NAME] [--set=NAME=VALUE]
//                [--hold=FILE] [--no-input] PROGRAM
//
// --line: the child's whole command line, the bytes of FILE as UTF-8
//         (default: PROGRAM alone); PROGRAM is the application to run.
// --unset, --set: change the environment the child inherits.
// --hold: keep FILE open with no sharing while the child runs, as another
//         program holding it would.
// --no-input: start the child with no standard input handle at all, as a
//         scheduler or a service may.
// Gives the child's exit code; 90 and up for its own failures.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "tests/support/read_whole.h"

namespace {

std::wstring wide(const std::string& text)
{
    if (text.empty())
        return {};
    int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                   nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                        size);
    return out;
}

bool starts_with(const std::wstring& text, const wchar_t* prefix, std::wstring& rest)
{
    std::wstring p = prefix;
    if (text.compare(0, p.size(), p) != 0)
        return false;
    rest = text.substr(p.size());
    return true;
}

// Ctrl+C and Ctrl+Break are for the program it started: the launcher stays
// to give its exit code. (A handler, unlike ignoring them, is not inherited.)
BOOL WINAPI keep_going(DWORD event)
{
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

}  // namespace

int main()
{
    SetConsoleCtrlHandler(keep_going, TRUE);
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv)
        return 90;
    std::wstring program, line;
    std::vector<HANDLE> held;
    bool input = true;
    for (int i = 1; i < argc; ++i) {
        std::wstring arg = argv[i], rest;
        if (starts_with(arg, L"--line=", rest)) {
            std::string bytes;
            if (!read_whole(rest, bytes))
                return 91;
            line = wide(bytes);
        } else if (starts_with(arg, L"--unset=", rest)) {
            SetEnvironmentVariableW(rest.c_str(), nullptr);
        } else if (starts_with(arg, L"--set=", rest)) {
            std::size_t equals = rest.find(L'=');
            if (equals == std::wstring::npos)
                return 92;
            SetEnvironmentVariableW(rest.substr(0, equals).c_str(),
                                    rest.substr(equals + 1).c_str());
        } else if (starts_with(arg, L"--hold=", rest)) {
            HANDLE file = CreateFileW(rest.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
            if (file == INVALID_HANDLE_VALUE)
                return 93;
            held.push_back(file);
        } else if (arg == L"--no-input") {
            input = false;
        } else {
            program = arg;
        }
    }
    if (program.empty())
        return 94;
    if (line.empty())
        line = program;
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // The launcher's own standard handles, so that a test can feed the
    // prompt and read what reaches them.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input ? GetStdHandle(STD_INPUT_HANDLE) : nullptr;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    for (HANDLE file : held)
        SetHandleInformation(file, HANDLE_FLAG_INHERIT, 0);
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(program.c_str(), buffer.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &child))
        return 95;
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 96;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    for (HANDLE file : held)
        CloseHandle(file);
    return static_cast<int>(code);
}
