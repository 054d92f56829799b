// What the Windows backends share: the conversions between the ANSI code
// page, in which the tool holds its text, and the UTF-16 of the platform,
// and calls made without the critical-error dialogs.
#pragma once

#include <windows.h>

#include <string>

#include "platform/portable/sentence.h"

// UTF-16 of ANSI text, precomposed.
inline std::wstring widen(const std::string& text)
{
    if (text.empty())
        return {};
    int size = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text.data(),
                                   static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text.data(), static_cast<int>(text.size()),
                        wide.data(), size);
    return wide;
}

// ANSI text of UTF-16; a character that the code page lacks becomes the
// system's best fit or default character.
inline std::string narrow(const std::wstring& wide)
{
    if (wide.empty())
        return {};
    int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                   0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                        nullptr, nullptr);
    return text;
}

// Runs a platform call with the critical-error and open-file-error dialogs
// off, so that a drive without a medium makes it fail instead of asking.
template <class Call> auto quietly(Call call)
{
    UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    auto result = call();
    SetErrorMode(previous);
    return result;
}

// The cause a Windows error code stands for, as a phrase: "the disk is full".
inline std::string cause_of(DWORD error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED: return "access is denied";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return "it is held open by another program";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "the disk is full";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return "it does not exist";
    case ERROR_WRITE_PROTECT: return "the disk is write-protected";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return "something else of that name is there";
    case ERROR_BAD_EXE_FORMAT: return "it is not a program this system can run";
    case ERROR_FILENAME_EXCED_RANGE: return "its name is too long";
    case ERROR_NOT_READY: return "the drive is not ready";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return "there is not enough memory";
    default: return "Windows error " + std::to_string(error);
    }
}

// A sentence for a failure to create or remove an entry of a directory.
inline std::string directory_reason(DWORD error)
{
    if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT)
        return "The directory cannot be written: " + cause_of(error);
    return sentence(cause_of(error));
}
