// Text files on Windows. Files are opened with no sharing, so no other
// process can open one while it is open here; every platform call is made
// with the critical-error dialogs off, so a missing medium fails the call
// instead of asking the user.
#include <windows.h>

#include "platform/portable/os_file.h"
#include "platform/textfile.h"
#include "platform/win32/win32.h"

namespace {

HANDLE handle_of(OsFile file)
{
    return reinterpret_cast<HANDLE>(file);
}

}  // namespace

// A lone LF is data on Windows.
const bool os_lone_lf_ends_line = false;

OsFile os_open_input(const std::string& name, std::string& reason, bool)
{
    std::wstring path = widen(name);
    HANDLE handle = quietly([&] {
        return CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    });
    if (handle == INVALID_HANDLE_VALUE) {
        reason = name + " cannot be opened: " + cause_of(GetLastError());
        return no_os_file;
    }
    // A regular disk file only: no device, pipe or directory.
    BY_HANDLE_FILE_INFORMATION info{};
    bool regular = quietly([&] { return GetFileType(handle) == FILE_TYPE_DISK; }) &&
                   GetFileInformationByHandle(handle, &info) &&
                   !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    if (!regular) {
        reason = name + " is not a regular file";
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

void os_close(OsFile file)
{
    quietly([&] { return CloseHandle(handle_of(file)); });
}

long long os_file_size(OsFile file)
{
    LARGE_INTEGER size{};
    return GetFileSizeEx(handle_of(file), &size) ? static_cast<long long>(size.QuadPart) : -1;
}

namespace {

// A name beside name that no one else can have chosen: the process id, a
// count and the clock; the exclusive create settles any clash.
std::wstring temporary_name(const std::wstring& name, unsigned attempt)
{
    unsigned long mix = GetTickCount() ^ (GetCurrentProcessId() << 12) ^ (attempt * 2654435761u);
    const wchar_t digits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
    std::wstring suffix;
    for (int i = 0; i < 8; ++i, mix /= 36)
        suffix.push_back(digits[mix % 36]);
    return name + L"." + suffix + L".tmp";
}

// What a name leads to, links followed, opened to read its attributes only
// and shared with everyone; INVALID_HANDLE_VALUE when nothing is there.
HANDLE open_to_look_at(const std::wstring& name)
{
    return quietly([&] {
        return CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    });
}

// The file that a name leads to, links followed: a link stays a link and the
// file it points to is the one replaced. The name itself when nothing stands
// under it.
std::wstring final_path(const std::wstring& name)
{
    HANDLE file = open_to_look_at(name);
    if (file == INVALID_HANDLE_VALUE)
        return name;
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = 0;
    for (;;) {
        length = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length < path.size())
            break;
        path.resize(length + 1);
    }
    CloseHandle(file);
    if (length == 0)
        return name;
    path.resize(length);
    return path;
}

}  // namespace

bool file_store(const std::string& name, const std::string& bytes, std::string& reason)
{
    if (name.empty()) {
        reason = "No file name was given";
        return false;
    }
    std::wstring target = final_path(widen(name));
    // What stands under the name is checked before anything is created.
    DWORD attributes = quietly([&] { return GetFileAttributesW(target.c_str()); });
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            reason = name + " is not a regular file";
            return false;
        }
        // Windows refuses to replace a read-only file, and so must every
        // file system this runs on (Wine's, as root, does not).
        if (attributes & FILE_ATTRIBUTE_READONLY) {
            reason = name + " is read-only";
            return false;
        }
    }

    std::wstring temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD error = 0;
    for (unsigned attempt = 0; file == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
        temporary = temporary_name(target, attempt);
        file = quietly([&] {
            return CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        });
        error = GetLastError();
        if (file == INVALID_HANDLE_VALUE && error != ERROR_FILE_EXISTS &&
            error != ERROR_ALREADY_EXISTS)
            break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        reason = directory_reason(error);
        return false;
    }
    DWORD done = 0;
    bool ok =
        quietly([&] {
            return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
        }) &&
        done == bytes.size();
    if (!ok)
        reason = name + " cannot be written: " + cause_of(GetLastError());
    // On the disk before it takes the name: after a power loss the name
    // holds the earlier file or the new one, never an empty one.
    if (ok && !quietly([&] { return FlushFileBuffers(file); })) {
        reason = name + " cannot be written: " + cause_of(GetLastError());
        ok = false;
    }
    quietly([&] { return CloseHandle(file); });
    // Fails, leaving both files, while the target is held open.
    if (ok && !quietly([&] {
            return MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
        })) {
        error = GetLastError();
        reason = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION
                     ? name + " is held open by another program"
                     : name + " cannot be replaced: " + cause_of(error);
        ok = false;
    }
    if (!ok)
        quietly([&] { return DeleteFileW(temporary.c_str()); });
    return ok;
}

namespace {

// The volume and file index of what a name leads to; false when nothing is
// there.
bool identity_of(const std::wstring& name, BY_HANDLE_FILE_INFORMATION& info)
{
    HANDLE file = open_to_look_at(name);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool ok = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    return ok;
}

}  // namespace

bool file_apart(const std::string& name, const std::vector<std::string>& others,
                std::string& reason)
{
    BY_HANDLE_FILE_INFORMATION mine{};
    if (!identity_of(widen(name), mine))
        return true;
    for (const std::string& other : others) {
        BY_HANDLE_FILE_INFORMATION theirs{};
        if (identity_of(widen(other), theirs) &&
            theirs.dwVolumeSerialNumber == mine.dwVolumeSerialNumber &&
            theirs.nFileIndexHigh == mine.nFileIndexHigh &&
            theirs.nFileIndexLow == mine.nFileIndexLow) {
            reason = name + " is the same file as " + other + ": it is not replaced";
            return false;
        }
    }
    return true;
}

void file_remove_stale_temporaries(const std::string& name)
{
    // NAME.xxxxxxxx.tmp, as temporary_name makes them; a file that another
    // program holds open stays.
    WIN32_FIND_DATAW entry{};
    std::wstring pattern = widen(name) + L".????????.tmp";
    HANDLE search = quietly([&] { return FindFirstFileW(pattern.c_str(), &entry); });
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!(entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
            quietly([&] { return DeleteFileW(entry.cFileName); });
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}
