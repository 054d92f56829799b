#include "interpreter_command.h"

std::string interpreter_command(const std::string& interpreter,
                                const std::string& command_word,
                                const std::string& argument,
                                const std::string& output_file)
{
    std::string line = interpreter + " /C " + command_word + " \"" + argument +
                       "\" > " + output_file;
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
