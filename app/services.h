// What a run needs of the machine: the console, the files and the child
// process, as one interface handed to the run, so that a test can give it a
// scripted machine instead (as ninja's DiskInterface is faked by its
// VirtualFileSystem). Each call means what its namesake in
// platform/console.h, system.h and textfile.h means; platform_services()
// is the program's own, over them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/system.h"
#include "platform/textfile.h"

struct RunServices {
    virtual ~RunServices() = default;

    // The console.
    virtual void set_colour(int foreground, int background) = 0;
    virtual void write(const std::string& text) = 0;
    virtual int width() = 0;
    virtual void new_line() = 0;
    virtual void use_stream(ConStream stream) = 0;
    virtual bool output_complete(std::string& reason) = 0;
    virtual ReadOutcome read_line(std::string& line, std::string& reason) = 0;
    virtual bool has_keyboard() = 0;
    virtual void wait_for_key() = 0;
    virtual bool window_closes_at_exit() = 0;

    // The system and the child process.
    virtual SystemFamily family() = 0;
    virtual std::string environment(const std::string& name) = 0;
    virtual std::string find_program(const std::string& file_name, std::string& reason) = 0;
    virtual RunOutcome run_and_wait(const std::string& program, const std::string& argument,
                                    const std::string& output_file, const std::string& error_file,
                                    const ChildLimits& limits, std::string& reason) = 0;
    virtual std::string last_program_end() = 0;
    // Ends the process (the platform's never returns; a fake's does, and the
    // run then ends as after a failure).
    virtual void end_interrupted() = 0;
    virtual DirectoryHold hold_directory(int wait_ms, std::string& reason) = 0;
    virtual void release_directory() = 0;
    virtual std::string argument_bytes(const std::string& argument) = 0;
    virtual std::string argument_text(const std::string& bytes) = 0;
    virtual std::string shown_text(const std::string& name) = 0;
    virtual std::string message_text(const std::string& words) = 0;

    // The files.
    virtual std::string find_file(const std::string& name) = 0;
    virtual bool remove_file(const std::string& name, std::string& reason) = 0;
    virtual TextInput open_input(const std::string& name, std::string& reason,
                                 long long size_limit) = 0;
    virtual LineRead read_line_of(TextInput file) = 0;
    virtual void close(TextInput file) = 0;
    virtual LoadOutcome load(const std::string& name, std::size_t limit, std::string& bytes,
                             std::string& reason) = 0;
    virtual bool store(const std::string& name, const std::string& bytes, std::string& reason) = 0;
    virtual bool apart(const std::string& name, const std::vector<std::string>& others,
                       std::string& reason) = 0;
    virtual void remove_stale_temporaries(const std::string& name) = 0;
};

// The machine the program runs on.
RunServices& platform_services();
