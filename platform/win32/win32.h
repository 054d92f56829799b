// What the Windows backends share: the conversions between the ANSI code
// page, in which the tool holds its text, and the UTF-16 of the platform,
// and calls made without the critical-error dialogs.
#pragma once

#include <windows.h>

#include <string>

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
