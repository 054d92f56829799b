// Numbered text files on Windows. Files are opened with no sharing, so no
// other process can open one while it is open here; every platform call is
// made with the critical-error dialogs off, so a missing medium fails the
// call instead of asking the user.
#include <windows.h>

#include "ansi-win32.h"
#include "file_table.h"
#include "textfile.h"

namespace {

constexpr std::size_t name_limit = 255;

FileTable<HANDLE> open_files;

long read_block(void* context, char* buffer, std::size_t size)
{
    HANDLE handle = *static_cast<HANDLE*>(context);
    DWORD got = 0;
    BOOL ok =
        quietly([&] { return ReadFile(handle, buffer, static_cast<DWORD>(size), &got, nullptr); });
    return ok ? static_cast<long>(got) : -1;
}

// Opens a disk file with no sharing; INVALID_HANDLE_VALUE when that fails.
HANDLE open_exclusive(const std::string& name, DWORD access, DWORD disposition)
{
    std::wstring path = widen(name.substr(0, name_limit));
    if (path.empty())
        return INVALID_HANDLE_VALUE;
    HANDLE handle = quietly([&] {
        return CreateFileW(path.c_str(), access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    });
    if (handle == INVALID_HANDLE_VALUE)
        return handle;
    bool disk = quietly([&] { return GetFileType(handle) == FILE_TYPE_DISK; });
    DWORD start = quietly([&] { return SetFilePointer(handle, 0, nullptr, FILE_BEGIN); });
    if (!disk || start == INVALID_SET_FILE_POINTER) {
        quietly([&] { return CloseHandle(handle); });
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

bool write_bytes(HANDLE handle, const char* data, std::size_t size)
{
    DWORD done = 0;
    BOOL ok =
        quietly([&] { return WriteFile(handle, data, static_cast<DWORD>(size), &done, nullptr); });
    return ok && done == size;
}

}  // namespace

bool file_open_input(int16_t number, const std::string& name)
{
    if (!open_allowed(open_files, number, name))
        return false;
    HANDLE handle = open_exclusive(name, GENERIC_READ, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    auto& file = open_files[number];
    file.handle = handle;
    // The reader keeps a pointer to the handle inside the map's node, which
    // stays put while the file is open. A lone LF is data on Windows.
    if (!line_reader_start(file.reader, read_block, &file.handle, false)) {
        quietly([&] { return CloseHandle(handle); });
        open_files.erase(number);
        return false;
    }
    return true;
}

bool file_open_output(int16_t number, const std::string& name)
{
    if (!open_allowed(open_files, number, name))
        return false;
    HANDLE handle = open_exclusive(name, GENERIC_WRITE, OPEN_ALWAYS);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    // Emptied at once, before anything is written.
    if (!quietly([&] { return SetEndOfFile(handle); })) {
        quietly([&] { return CloseHandle(handle); });
        return false;
    }
    auto& file = open_files[number];
    file.handle = handle;
    file.output = true;
    return true;
}

LineRead file_read_line(int16_t number)
{
    return read_line_of(open_files, number);
}

bool file_write(int16_t number, const std::string& text)
{
    auto* file = output_of(open_files, number);
    if (!file)
        return false;
    if (text.empty())
        return true;
    return write_bytes(file->handle, text.data(), text.size());
}

bool file_new_line(int16_t number)
{
    auto* file = output_of(open_files, number);
    if (!file)
        return false;
    return write_bytes(file->handle, "\r\n", 2);
}

bool file_close(int16_t number)
{
    auto it = open_files.find(number);
    if (it == open_files.end())
        return false;
    HANDLE handle = it->second.handle;
    bool ok = true;
    if (it->second.output)
        ok = quietly([&] { return SetEndOfFile(handle); }) != FALSE;
    ok = quietly([&] { return CloseHandle(handle); }) && ok;
    open_files.erase(it);
    return ok;
}
