// A canary for the injection tests: if anything runs it, it leaves the file
// PWNED in its current directory, holding its command line.
#include <windows.h>

#include <string>

int main()
{
    HANDLE file = CreateFileW(L"PWNED", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    const wchar_t* line = GetCommandLineW();
    DWORD done = 0;
    WriteFile(file, line, static_cast<DWORD>(std::wstring(line).size() * sizeof(wchar_t)), &done,
              nullptr);
    CloseHandle(file);
    return 0;
}
