// Finds the command tail in a Windows-style command line: what follows the
// program's name. Works on any string type so that the UTF-16 command line
// of Windows and test strings take the same road.
#pragma once

#include <cstddef>

template <class Text> Text command_tail_of(const Text& command_line)
{
    constexpr auto blank = static_cast<typename Text::value_type>(' ');
    constexpr auto quote = static_cast<typename Text::value_type>('"');
    const std::size_t length = command_line.size();
    std::size_t at = 0;

    // An unquoted program name ends at the first blank or control code.
    auto in_name = [&](std::size_t i) {
        return (i < length) && (static_cast<unsigned>(command_line[i]) > 32);
    };
    auto skip_blanks = [&] {
        while (at < length && command_line[at] == blank)
            ++at;
    };

    if (length == 0)
        return Text();
    if (command_line[0] == quote) {
        // The name runs to the closing quote; without one there is no tail.
        std::size_t closing = command_line.find(quote, 1);
        if (closing == Text::npos)
            return Text();
        at = closing + 1;
        skip_blanks();
    } else if (command_line[0] == blank) {
        skip_blanks();
    } else {
        while (in_name(at))
            ++at;
        // A blank after the name is skipped, with the blanks after it; a tab
        // or another control character opens the tail itself.
        if (at < length && command_line[at] == blank)
            skip_blanks();
    }
    return command_line.substr(at);
}

#include <string>

#include "platform/system.h"

// A Windows command tail that asks for help or for the version, as Windows
// users type it: with blanks or tabs around (a batch file easily leaves a
// blank after it), and for help also /h, /help (these in any letter case)
// and -?.
// Such a tail becomes the plain word that the program answers ("/?" or
// "--version"); every other tail comes back as it is.
std::string windows_switch_of(const std::string& tail);

// The command line is taken once, by the backend's sys_start, and kept
// here; sys_command_arguments returns it.
void command_arguments_keep(CommandArguments arguments);
