// A reason's phrase ("the disk is full") as a sentence of its own.
#pragma once

#include <string>

// The text with its first letter a capital.
inline std::string sentence(std::string text)
{
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}
