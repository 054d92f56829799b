// A Windows stand-in for MSK144CODE.EXE, for the tests of the Windows build.
// It keeps the contract of the fake encoder, written at the top of
// tests/support/fake_encoder.cpp, with these differences:
//
// - SYMPACKER_FAKE_CRASH_AFTER ends it abruptly with the access-violation
//   code, as a crash would (no debugger dialog); SYMPACKER_FAKE_SIGNAL,
//   SYMPACKER_FAKE_PID and SYMPACKER_FAKE_DESCRIPTORS are the POSIX target's
//   and not read here.
// - The encoder's Windows build ends its lines with CR LF, so a lone LF of
//   the listing fixture is written as CR LF, and so is each line end of
//   SYMPACKER_FAKE_STDERR and the one after it; SYMPACKER_FAKE_RAW set writes the fixture's bytes
//   unchanged, for the tests of the line rules themselves.
// - SYMPACKER_FAKE_CONSOLE_MODE names a file that gets the console's input
//   mode as this program starts, in decimal ("none" without a console).
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>

#include "tests/support/read_whole.h"

namespace {

std::wstring setting(const wchar_t* name)
{
    wchar_t value[4096];
    DWORD length = GetEnvironmentVariableW(name, value, 4096);
    return length > 0 && length < 4096 ? std::wstring(value, length) : std::wstring();
}

std::string utf8(const std::wstring& wide)
{
    if (wide.empty())
        return {};
    int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                   0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                        nullptr, nullptr);
    return text;
}

void write_whole(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD done = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    CloseHandle(file);
}

void put(DWORD which, const std::string& bytes)
{
    DWORD done = 0;
    WriteFile(GetStdHandle(which), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
}

std::string with_crlf(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            out += '\r';
        out += bytes[i];
    }
    return out;
}

}  // namespace

int main()
{
    std::wstring argv_file = setting(L"SYMPACKER_FAKE_ARGV");
    if (!argv_file.empty()) {
        int argc = 0;
        wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
        std::string record;
        for (int i = 1; argv && i < argc; ++i)
            record += utf8(argv[i]) + '\0';
        write_whole(argv_file, record);
    }
    std::wstring mode_file = setting(L"SYMPACKER_FAKE_CONSOLE_MODE");
    if (!mode_file.empty()) {
        HANDLE keyboard =
            CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
        DWORD mode = 0;
        bool known = keyboard != INVALID_HANDLE_VALUE && GetConsoleMode(keyboard, &mode);
        write_whole(mode_file, known ? std::to_string(mode) : std::string("none"));
        if (keyboard != INVALID_HANDLE_VALUE)
            CloseHandle(keyboard);
    }
    std::wstring sleep_ms = setting(L"SYMPACKER_FAKE_SLEEP_MS");
    if (!sleep_ms.empty())
        Sleep(static_cast<DWORD>(std::wcstoul(sleep_ms.c_str(), nullptr, 10)));
    std::wstring error_text = setting(L"SYMPACKER_FAKE_STDERR");
    if (!error_text.empty())
        put(STD_ERROR_HANDLE, with_crlf(utf8(error_text) + "\n"));

    std::wstring listing = setting(L"SYMPACKER_FAKE_LISTING");
    if (!listing.empty()) {
        std::string bytes;
        read_whole(listing, bytes);
        if (setting(L"SYMPACKER_FAKE_RAW").empty())
            bytes = with_crlf(bytes);
        std::wstring crash = setting(L"SYMPACKER_FAKE_CRASH_AFTER");
        if (!crash.empty()) {
            std::size_t keep = std::wcstoul(crash.c_str(), nullptr, 10);
            put(STD_OUTPUT_HANDLE, bytes.substr(0, keep));
            TerminateProcess(GetCurrentProcess(), STATUS_ACCESS_VIOLATION);
        }
        put(STD_OUTPUT_HANDLE, bytes);
    }
    if (!setting(L"SYMPACKER_FAKE_REMOVE_OUTPUT").empty()) {
        CloseHandle(GetStdHandle(STD_OUTPUT_HANDLE));
        DeleteFileW(L"MSK144TEMP.TXT");
    }
    std::wstring code = setting(L"SYMPACKER_FAKE_EXIT");
    return code.empty() ? 0 : static_cast<int>(std::wcstol(code.c_str(), nullptr, 10));
}
