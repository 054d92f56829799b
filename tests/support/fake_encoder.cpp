// A stand-in for the outside encoder, for the end-to-end tests
// (tests/e2e/harness.py). It is driven by environment variables, so that one
// build serves every case.
//
// This is the contract of the fake encoder, for any target: the variables a
// case sets and what the fake does for each. The Windows fake
// (tests/support/fake_msk144code.cpp) keeps it, with the differences it
// lists there; a replacement must keep it too.
//
//   SYMPACKER_FAKE_LISTING      file whose bytes it copies to standard output
//                               unchanged; unset: it writes nothing
//   SYMPACKER_FAKE_ARGV         file that gets its arguments (argv[1] on),
//                               each followed by a NUL byte, UTF-8
//   SYMPACKER_FAKE_STDERR       text it writes to standard error, with a
//                               line end
//   SYMPACKER_FAKE_EXIT         the exit code it ends with where it does not
//                               crash (0 when unset)
//   SYMPACKER_FAKE_SLEEP_MS     milliseconds it waits before writing anything
//   SYMPACKER_FAKE_CRASH_AFTER  it writes only this many bytes of the listing
//                               and then dies of a crash (SIGSEGV)
//   SYMPACKER_FAKE_REMOVE_OUTPUT  when set, it deletes MSK144TEMP.TXT (any
//                               letter case) in its current directory, the
//                               file its standard output went into, before it
//                               ends
//   SYMPACKER_FAKE_SIGNAL       the signal number it dies of where it would
//                               crash (SIGSEGV when unset); without
//                               SYMPACKER_FAKE_CRASH_AFTER it dies so after
//                               the whole listing
//   SYMPACKER_FAKE_PID          file that gets its process id, in decimal,
//                               before it waits or writes anything
//   SYMPACKER_FAKE_DESCRIPTORS  file that gets, as it starts, a line for
//                               each of its standard input, output and
//                               error: "open" when it is open for reading
//                               (input) or writing (the others), else
//                               "closed"
//
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const char* setting(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

long current_process_id()
{
#ifdef _WIN32
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(getpid());
#endif
}

[[noreturn]] void die()
{
    std::fflush(stdout);
    const char* number = setting("SYMPACKER_FAKE_SIGNAL");
    int signal_number = number ? std::atoi(number) : 0;
#ifdef SIGSEGV
    if (signal_number == 0)
        signal_number = SIGSEGV;
#endif
    if (signal_number != 0) {
#ifndef _WIN32
        // A signal that the environment asked to ignore still ends it.
        std::signal(signal_number, SIG_DFL);
#endif
        std::raise(signal_number);
    }
    std::abort();
}

#ifndef _WIN32
bool open_for(int fd, bool writing)
{
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0)
        return false;
    int mode = flags & O_ACCMODE;
    return mode == O_RDWR || mode == (writing ? O_WRONLY : O_RDONLY);
}
#endif

void remove_listing_file()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
        if (upper(entry.path().filename().string()) == "MSK144TEMP.TXT") {
            std::fflush(stdout);
            std::filesystem::remove(entry.path(), error);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#else
    // Before any file of its own could take a closed one's number.
    if (const char* path = setting("SYMPACKER_FAKE_DESCRIPTORS")) {
        std::string states;
        for (int fd = 0; fd <= 2; ++fd)
            states += open_for(fd, fd > 0) ? "open\n" : "closed\n";
        std::ofstream(path, std::ios::binary) << states;
    }
#endif
    if (const char* path = setting("SYMPACKER_FAKE_ARGV")) {
        std::ofstream record(path, std::ios::binary);
        for (int i = 1; i < argc; ++i)
            record << argv[i] << '\0';
    }
    if (const char* path = setting("SYMPACKER_FAKE_PID")) {
        std::ofstream record(path, std::ios::binary);
        record << current_process_id();
    }
    if (const char* ms = setting("SYMPACKER_FAKE_SLEEP_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(ms)));
    if (const char* text = setting("SYMPACKER_FAKE_STDERR")) {
        std::fputs(text, stderr);
        std::fputs("\n", stderr);
        std::fflush(stderr);
    }
    if (const char* path = setting("SYMPACKER_FAKE_LISTING")) {
        std::ifstream fixture(path, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(fixture),
                          std::istreambuf_iterator<char>()};
        if (const char* crash = setting("SYMPACKER_FAKE_CRASH_AFTER")) {
            std::size_t keep = static_cast<std::size_t>(std::atol(crash));
            std::fwrite(bytes.data(), 1, keep < bytes.size() ? keep : bytes.size(), stdout);
            die();
        }
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        std::fflush(stdout);
    }
    if (setting("SYMPACKER_FAKE_SIGNAL"))
        die();
    if (setting("SYMPACKER_FAKE_REMOVE_OUTPUT"))
        remove_listing_file();
    const char* code = setting("SYMPACKER_FAKE_EXIT");
    return code ? std::atoi(code) : 0;
}
