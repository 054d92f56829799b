// Input files by number: the rules that do not depend on the platform, over
// the platform files of the backend (os_file.h). The numbers stay inside the
// service; callers hold the one they were given.
#include <map>

#include "platform/portable/line_reader.h"
#include "platform/portable/os_file.h"
#include "platform/textfile.h"

namespace {

// The part of a name that the platform is given.
constexpr std::size_t text_file_name_limit = 255;

struct NumberedFile {
    OsFile handle = no_os_file;
    long long unread = -1;  // bytes it may still read; -1: no limit
    LineReader reader;
};

// The platform's block reads, stopped at the file's limit.
long read_limited_block(void* context, char* buffer, std::size_t size)
{
    NumberedFile& file = *static_cast<NumberedFile*>(context);
    if (file.unread >= 0 && static_cast<long long>(size) > file.unread)
        size = static_cast<std::size_t>(file.unread);
    if (size == 0)
        return 0;
    long got = os_read_block(&file.handle, buffer, size);
    if (got > 0 && file.unread >= 0)
        file.unread -= got;
    return got;
}

std::map<TextInput, NumberedFile> open_files;

TextInput first_free_number()
{
    TextInput number = 1;
    while (open_files.count(number))
        ++number;
    return number;
}

// Opens a file for input under the rules of every input file.
OsFile open_named(const std::string& name, std::string& reason, bool follow_links = false)
{
    if (name.empty() || name.find_first_of("*?") != std::string::npos) {
        reason = "The file name \"" + name + "\" cannot be opened";
        return no_os_file;
    }
    return os_open_input(name.substr(0, text_file_name_limit), reason, follow_links);
}

}  // namespace

TextInput file_open_input(const std::string& name, std::string& reason, long long size_limit)
{
    OsFile handle = open_named(name, reason);
    if (handle == no_os_file)
        return no_text_input;
    long long size = size_limit >= 0 ? os_file_size(handle) : 0;
    if (size_limit >= 0 && (size < 0 || size > size_limit)) {
        reason = size < 0 ? name + " cannot be read"
                          : name + " is larger than " + std::to_string(size_limit) + " bytes";
        os_close(handle);
        return no_text_input;
    }
    TextInput number = first_free_number();
    NumberedFile& file = open_files[number];
    file.handle = handle;
    file.unread = size_limit;
    // The reader keeps a pointer to the file inside the map's node, which
    // stays put while the file is open.
    if (!line_reader_start(file.reader, read_limited_block, &file, os_lone_lf_ends_line)) {
        reason = name + " cannot be read";
        os_close(handle);
        open_files.erase(number);
        return no_text_input;
    }
    return number;
}

LineRead file_read_line(TextInput file)
{
    auto it = open_files.find(file);
    if (it == open_files.end())
        return {std::string(), ReadOutcome::failure};
    return line_reader_next(it->second.reader);
}

void file_close(TextInput file)
{
    auto it = open_files.find(file);
    if (it == open_files.end())
        return;
    os_close(it->second.handle);
    open_files.erase(it);
}

LoadOutcome file_load(const std::string& name, std::size_t limit, std::string& bytes,
                      std::string& reason)
{
    bytes.clear();
    // A file read whole is one the user names: a link of theirs leads to it.
    OsFile handle = open_named(name, reason, true);
    if (handle == no_os_file)
        return LoadOutcome::failure;
    LoadOutcome outcome = LoadOutcome::loaded;
    char block[line_block_size * 32];
    for (;;) {
        long got = os_read_block(&handle, block, sizeof block);
        if (got < 0) {
            reason = name + " cannot be read";
            outcome = LoadOutcome::failure;
            break;
        }
        if (got == 0)
            break;
        if (static_cast<std::size_t>(got) > limit - bytes.size()) {
            outcome = LoadOutcome::too_large;
            break;
        }
        bytes.append(block, static_cast<std::size_t>(got));
    }
    os_close(handle);
    if (outcome != LoadOutcome::loaded)
        bytes.clear();
    return outcome;
}
