#include "platform/portable/command_tail.h"

#include <utility>

#include "platform/system.h"

namespace {

CommandArguments kept_arguments;

// The word without the blanks and tabs around it.
std::string without_blanks_and_tabs(const std::string& text)
{
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool is_switch(const std::string& word, const char* spelling)
{
    // Windows' own /switches in any letter case; the - and -- words as typed.
    if (word.size() != std::char_traits<char>::length(spelling))
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (word[0] == '/' && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != spelling[i])
            return false;
    }
    return true;
}

}  // namespace

std::string windows_switch_of(const std::string& tail)
{
    std::string word = without_blanks_and_tabs(tail);
    for (const char* help : {"/?", "/h", "/help", "-?", "-h", "--help"})
        if (is_switch(word, help))
            return "/?";
    if (is_switch(word, "--version"))
        return "--version";
    return tail;
}

void command_arguments_keep(CommandArguments arguments)
{
    kept_arguments = std::move(arguments);
}

const CommandArguments& sys_command_arguments()
{
    return kept_arguments;
}
