#include "platform/portable/interpreter_command.h"

std::string interpreter_command(const std::string& interpreter, const std::string& command_word,
                                const std::string& argument, const std::string& output_file,
                                const std::string& error_file)
{
    // The program reads its argument by the C runtime's rules, where
    // backslashes before a quote escape it: doubled, those at the end stay
    // backslashes and the closing quote stays a quote. The interpreter
    // itself takes backslashes as they are.
    std::size_t last = argument.find_last_not_of('\\');
    std::size_t trailing = argument.size() - (last == std::string::npos ? 0 : last + 1);
    std::string line = interpreter + " /C " + command_word + " \"" + argument +
                       std::string(trailing, '\\') + "\" > " + output_file + " 2> " + error_file;
    if (line.size() > command_line_limit)
        line.resize(command_line_limit);
    return line;
}

std::string command_word_of(const std::string& file_name)
{
    std::size_t dot = file_name.rfind('.');
    std::size_t slash = file_name.find_last_of("\\/:");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return file_name;
    return file_name.substr(0, dot);
}

std::string interpreter_program_of(const std::string& file_name)
{
    if (file_name.find_first_of("\\/:") != std::string::npos)
        return file_name;
    return ".\\" + file_name;
}
