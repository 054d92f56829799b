// Numbered text files: the rules that do not depend on the platform, over
// the platform files of the backend (textfile-os.h).
#include <map>

#include "platform/portable/line_reader.h"
#include "platform/portable/os_file.h"
#include "platform/textfile.h"

namespace {

constexpr std::size_t name_limit = 255;

struct NumberedFile {
    OsFile handle = no_os_file;
    bool output = false;
    LineReader reader;  // input files only
};

std::map<int16_t, NumberedFile> open_files;

// A number that is not negative and not open, and a name that is not empty
// and holds no wildcard.
bool open_allowed(int16_t number, const std::string& name)
{
    return number >= 0 && !name.empty() && name.find_first_of("*?") == std::string::npos &&
           open_files.find(number) == open_files.end();
}

NumberedFile* output_of(int16_t number)
{
    auto it = open_files.find(number);
    return it != open_files.end() && it->second.output ? &it->second : nullptr;
}

}  // namespace

bool file_open_input(int16_t number, const std::string& name)
{
    if (!open_allowed(number, name))
        return false;
    OsFile handle = os_open_text_file(name.substr(0, name_limit), false);
    if (handle == no_os_file)
        return false;
    NumberedFile& file = open_files[number];
    file.handle = handle;
    // The reader keeps a pointer to the handle inside the map's node, which
    // stays put while the file is open.
    if (!line_reader_start(file.reader, os_read_block, &file.handle, os_lone_lf_ends_line)) {
        os_close(handle, false);
        open_files.erase(number);
        return false;
    }
    return true;
}

bool file_open_output(int16_t number, const std::string& name)
{
    if (!open_allowed(number, name))
        return false;
    OsFile handle = os_open_text_file(name.substr(0, name_limit), true);
    if (handle == no_os_file)
        return false;
    NumberedFile& file = open_files[number];
    file.handle = handle;
    file.output = true;
    return true;
}

LineRead file_read_line(int16_t number)
{
    auto it = open_files.find(number);
    if (it == open_files.end() || it->second.output)
        return {std::string(), ReadOutcome::failure};
    return line_reader_next(it->second.reader);
}

bool file_write(int16_t number, const std::string& text)
{
    NumberedFile* file = output_of(number);
    if (!file)
        return false;
    return text.empty() || os_write(file->handle, text.data(), text.size());
}

bool file_new_line(int16_t number)
{
    NumberedFile* file = output_of(number);
    return file && os_write(file->handle, "\r\n", 2);
}

bool file_close(int16_t number)
{
    auto it = open_files.find(number);
    if (it == open_files.end())
        return false;
    bool ok = os_close(it->second.handle, it->second.output);
    open_files.erase(it);
    return ok;
}
