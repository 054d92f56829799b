#include "services.h"

namespace {

struct PlatformServices final : RunServices {
    void set_colour(int foreground, int background) override
    {
        con_set_colour(foreground, background);
    }
    void write(const std::string& text) override { con_write(text); }
    int width() override { return con_width(); }
    void new_line() override { con_new_line(); }
    void use_stream(ConStream stream) override { con_use_stream(stream); }
    bool output_complete(std::string& reason) override { return con_output_complete(reason); }
    ReadOutcome read_line(std::string& line, std::string& reason) override
    {
        return con_read_line(line, reason);
    }
    bool has_keyboard() override { return con_has_keyboard(); }
    void wait_for_key() override { con_wait_for_key(); }
    bool window_closes_at_exit() override { return con_window_closes_at_exit(); }

    SystemFamily family() override { return sys_family(); }
    std::string environment(const std::string& name) override { return sys_environment(name); }
    std::string find_program(const std::string& file_name, std::string& reason) override
    {
        return sys_find_program(file_name, reason);
    }
    RunOutcome run_and_wait(const std::string& program, const std::string& argument,
                            const std::string& output_file, const std::string& error_file,
                            const ChildLimits& limits, std::string& reason) override
    {
        return sys_run_and_wait(program, argument, output_file, error_file, limits, reason);
    }
    std::string last_program_end() override { return sys_last_program_end(); }
    void end_interrupted() override { sys_end_interrupted(); }
    DirectoryHold hold_directory(int wait_ms, std::string& reason) override
    {
        return sys_hold_directory(wait_ms, reason);
    }
    void release_directory() override { sys_release_directory(); }
    std::string argument_bytes(const std::string& argument) override
    {
        return sys_argument_bytes(argument);
    }
    std::string argument_text(const std::string& bytes) override
    {
        return sys_argument_text(bytes);
    }
    std::string shown_text(const std::string& name) override { return sys_shown_text(name); }
    std::string message_text(const std::string& words) override
    {
        return sys_message_text(words);
    }

    std::string find_file(const std::string& name) override { return file_find(name); }
    bool remove_file(const std::string& name, std::string& reason) override
    {
        return file_remove(name, reason);
    }
    TextInput open_input(const std::string& name, std::string& reason,
                         long long size_limit) override
    {
        return file_open_input(name, reason, size_limit);
    }
    LineRead read_line_of(TextInput file) override { return file_read_line(file); }
    void close(TextInput file) override { file_close(file); }
    LoadOutcome load(const std::string& name, std::size_t limit, std::string& bytes,
                     std::string& reason) override
    {
        return file_load(name, limit, bytes, reason);
    }
    bool store(const std::string& name, const std::string& bytes, std::string& reason) override
    {
        return file_store(name, bytes, reason);
    }
    bool apart(const std::string& name, const std::vector<std::string>& others,
               std::string& reason) override
    {
        return file_apart(name, others, reason);
    }
    void remove_stale_temporaries(const std::string& name) override
    {
        file_remove_stale_temporaries(name);
    }
};

}  // namespace

RunServices& platform_services()
{
    static PlatformServices services;
    return services;
}
