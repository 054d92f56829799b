// Process set-up and end, the environment, and finding and removing a file
// by name on POSIX. The child process, the program search and the
// directory's lock have files of their own.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/console.h"
#include "platform/portable/codepage.h"
#include "platform/portable/command_tail.h"
#include "platform/posix/interruption.h"
#include "platform/posix/names.h"
#include "platform/posix/reasons.h"
#include "platform/posix/temporary_files.h"
#include "platform/system.h"

extern char** environ;

namespace {

// Given back when memory runs out, so that the run can still say so and
// hand the terminal back. Mapped, not allocated: nothing touches its pages.
constexpr std::size_t memory_reserve_size = 256 * 1024;
void* memory_reserve = MAP_FAILED;

void out_of_memory()
{
    std::set_new_handler(nullptr);
    if (memory_reserve != MAP_FAILED)
        munmap(memory_reserve, memory_reserve_size);
    memory_reserve = MAP_FAILED;
    remove_temporary_files_now();
    con_finish();
    const char said[] = "There is not enough memory: the run ends, and nothing is written\n";
    ssize_t ignored = write(STDERR_FILENO, said, sizeof said - 1);
    (void)ignored;
    std::_Exit(1);
}

// Standard input, output and error open on /dev/null where they are
// closed, so that no file the tool opens lands on one of them.
void open_standard_descriptors()
{
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
            if (null >= 0 && null != fd) {
                dup2(null, fd);
                ::close(null);
            }
        }
}

}  // namespace

void sys_start(int argc, char** argv)
{
    note_signals_ignored_at_start();
    open_standard_descriptors();
    if (memory_reserve == MAP_FAILED)
        memory_reserve = mmap(nullptr, memory_reserve_size, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    std::set_new_handler(out_of_memory);
    // A full disk or a file size limit shows as a failed write, not a signal.
    signal(SIGXFSZ, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    CommandArguments arguments;
    arguments.split_by_shell = true;
    for (int i = 1; i < argc; ++i) {
        arguments.words.push_back(argv[i]);
        arguments.tail += (i > 1 ? " " : "") + arguments.words.back();
    }
    command_arguments_keep(std::move(arguments));
}

SystemFamily sys_family()
{
    return SystemFamily::posix;
}

std::string sys_environment(const std::string& name)
{
    if (name.empty() || name.find('=') != std::string::npos)
        return {};
    if (const char* value = std::getenv(name.c_str()))
        return value;
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (equals &&
            same_name_case_blind(std::string(static_cast<const char*>(*entry), equals), name))
            return equals + 1;
    }
    return {};
}

std::string sys_message_text(const std::string& words)
{
    return utf8_to_cp1252(words, cp1252_no_character);
}

std::string sys_shown_text(const std::string& name)
{
    return utf8_shown(name);
}

std::string sys_argument_bytes(const std::string& argument)
{
    return cp1252_to_utf8(argument);
}

std::string sys_argument_text(const std::string& bytes)
{
    return utf8_to_cp1252(bytes);
}

std::string file_find(const std::string& name)
{
    std::string entry = find_entry_case_blind(name, EntryKind::plain_file);
    std::size_t slash = entry.rfind('/');
    return slash == std::string::npos ? entry : entry.substr(slash + 1);
}

bool file_remove(const std::string& name, std::string& reason)
{
    for (;;) {
        std::string entry = find_entry_case_blind(name, EntryKind::any);
        if (entry.empty())
            return true;
        struct stat info {};
        if (lstat(entry.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            reason = utf8_shown(entry) + " is a directory";
            return false;
        }
        if (unlink(entry.c_str()) != 0 && errno != ENOENT) {
            int error = errno;
            // In a sticky directory only a file's owner (or the directory's)
            // may remove it: the directory itself may well be writable.
            std::string directory = entry.rfind('/') == std::string::npos
                                        ? std::string(".")
                                        : entry.substr(0, entry.rfind('/') + 1);
            struct stat where {};
            if ((error == EPERM || error == EACCES) && stat(directory.c_str(), &where) == 0 &&
                (where.st_mode & S_ISVTX) && info.st_uid != geteuid() &&
                access(directory.c_str(), W_OK) == 0)
                reason = utf8_shown(entry) + " belongs to " + owner_phrase(info) +
                         ", and in this directory only its owner may delete it";
            else
                reason = directory_reason(error);
            return false;
        }
    }
}

void sys_end(uint32_t exit_code)
{
    con_finish();
    std::_Exit(static_cast<int>(exit_code));
}
