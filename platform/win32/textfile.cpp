// Platform files for the numbered text files on Windows. Files are opened
// with no sharing, so no other process can open one while it is open here;
// every platform call is made with the critical-error dialogs off, so a
// missing medium fails the call instead of asking the user.
#include <windows.h>

#include "platform/win32/win32.h"
#include "platform/portable/os_file.h"

namespace {

HANDLE handle_of(OsFile file)
{
    return reinterpret_cast<HANDLE>(file);
}

}  // namespace

// A lone LF is data on Windows.
const bool os_lone_lf_ends_line = false;

OsFile os_open_text_file(const std::string& name, bool output)
{
    std::wstring path = widen(name);
    if (path.empty())
        return no_os_file;
    DWORD access = output ? GENERIC_WRITE : GENERIC_READ;
    DWORD disposition = output ? OPEN_ALWAYS : OPEN_EXISTING;
    HANDLE handle = quietly([&] {
        return CreateFileW(path.c_str(), access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    });
    if (handle == INVALID_HANDLE_VALUE)
        return no_os_file;
    bool disk = quietly([&] { return GetFileType(handle) == FILE_TYPE_DISK; });
    DWORD start = quietly([&] { return SetFilePointer(handle, 0, nullptr, FILE_BEGIN); });
    // Output is emptied at once, before anything is written.
    if (!disk || start == INVALID_SET_FILE_POINTER ||
        (output && !quietly([&] { return SetEndOfFile(handle); }))) {
        quietly([&] { return CloseHandle(handle); });
        return no_os_file;
    }
    return reinterpret_cast<OsFile>(handle);
}

long os_read_block(void* context, char* buffer, std::size_t size)
{
    HANDLE handle = handle_of(*static_cast<OsFile*>(context));
    DWORD got = 0;
    BOOL ok =
        quietly([&] { return ReadFile(handle, buffer, static_cast<DWORD>(size), &got, nullptr); });
    return ok ? static_cast<long>(got) : -1;
}

bool os_write(OsFile file, const char* data, std::size_t size)
{
    DWORD done = 0;
    BOOL ok = quietly(
        [&] { return WriteFile(handle_of(file), data, static_cast<DWORD>(size), &done, nullptr); });
    return ok && done == size;
}

bool os_close(OsFile file, bool output)
{
    HANDLE handle = handle_of(file);
    bool ok = true;
    if (output)
        ok = quietly([&] { return SetEndOfFile(handle); }) != FALSE;
    return quietly([&] { return CloseHandle(handle); }) && ok;
}
