// A machine for the run that a test scripts: a console that keeps its rows
// and their colours, files held in memory, and an outside encoder that
// writes the listing the test gives it (app/services.h).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/services.h"

struct ScriptedMachine : RunServices {
    // A row of the console: its text, the colour of its first character,
    // and where it went (standard output or standard error).
    struct Row {
        std::string text;
        int colour = con_light_grey;
        ConStream stream = ConStream::report;
    };

    // What the test sets.
    SystemFamily system = SystemFamily::posix;
    std::map<std::string, std::string> variables;
    std::string encoder;  // what find_program finds; empty: none
    std::string encoder_refusal;
    RunOutcome encoder_outcome = RunOutcome::ran;
    std::string encoder_reason;
    DirectoryHold hold = DirectoryHold::held;  // what asking for the directory gives
    std::string hold_reason;
    std::string listing;  // what the encoder writes into its output file
    std::string error_output;  // what it writes on standard error
    std::vector<std::string> typed;  // lines typed at the prompt, in order
    std::string input_reason;  // not empty: standard input cannot be read
    std::string store_reason;  // not empty: storing a file fails so
    std::string output_reason;  // not empty: standard output lost text so
    bool keyboard = true;  // false: standard input or output is redirected
    int screen_width = 0;  // as standard output that is no terminal: rows unbroken

    // What the run did.
    std::vector<Row> rows = {Row{}};
    std::map<std::string, std::string> files;
    std::vector<std::string> encoder_arguments;
    bool key_waited = false;
    bool interrupted = false;

    std::vector<std::string> texts() const
    {
        std::vector<std::string> all;
        for (const Row& row : rows)
            all.push_back(row.text);
        return all;
    }

    // The first row that holds text; null when none does.
    const Row* row_with(const std::string& text) const
    {
        for (const Row& row : rows)
            if (row.text.find(text) != std::string::npos)
                return &row;
        return nullptr;
    }

    void set_colour(int foreground, int) override
    {
        if (foreground >= 0)
            colour = foreground;
    }
    void write(const std::string& text) override
    {
        if (rows.back().text.empty()) {
            rows.back().colour = colour;
            rows.back().stream = stream;
        }
        rows.back().text += text;
    }
    int width() override { return screen_width; }
    void new_line() override
    {
        if (rows.back().text.empty())
            rows.back().stream = stream;
        rows.push_back(Row{});
    }
    void use_stream(ConStream to) override { stream = to; }
    bool output_complete(std::string& reason) override
    {
        reason = output_reason;
        return output_reason.empty();
    }
    ReadOutcome read_line(std::string& line, std::string& reason) override
    {
        // The console ends the prompt's row when no line comes too.
        if (!input_reason.empty()) {
            reason = input_reason;
            new_line();
            return ReadOutcome::failure;
        }
        if (next_typed == typed.size()) {
            new_line();
            return ReadOutcome::end_of_data;
        }
        line = typed[next_typed++];
        write(line);  // the echo, and the Enter that ends it
        new_line();
        return ReadOutcome::line;
    }
    bool has_keyboard() override { return keyboard; }
    void wait_for_key() override { key_waited = true; }
    bool window_closes_at_exit() override { return false; }

    SystemFamily family() override { return system; }
    std::string environment(const std::string& name) override
    {
        auto found = variables.find(name);
        return found == variables.end() ? std::string() : found->second;
    }
    std::string find_program(const std::string&, std::string& reason) override
    {
        reason = encoder_refusal;
        return encoder_refusal.empty() ? encoder : std::string();
    }
    RunOutcome run_and_wait(const std::string&, const std::string& argument,
                            const std::string& output_file, const std::string& error_file,
                            const ChildLimits&, std::string& reason) override
    {
        encoder_arguments.push_back(argument);
        reason = encoder_reason;
        // As the platform leaves them: no error output file where it wrote none.
        if (encoder_outcome == RunOutcome::ran || encoder_outcome == RunOutcome::output_too_large) {
            files[output_file] = listing;
            if (!error_output.empty())
                files[error_file] = error_output;
        }
        return encoder_outcome;
    }
    std::string last_program_end() override { return "exit status 0"; }
    void end_interrupted() override { interrupted = true; }
    DirectoryHold hold_directory(int, std::string& reason) override
    {
        reason = hold_reason;
        return hold;
    }
    void release_directory() override {}
    std::string argument_bytes(const std::string& argument) override { return argument; }
    std::string argument_text(const std::string& bytes) override { return bytes; }
    std::string shown_text(const std::string& name) override { return sys_shown_text(name); }
    std::string message_text(const std::string& words) override
    {
        return sys_message_text(words);
    }

    std::string find_file(const std::string& name) override
    {
        return files.count(name) ? name : std::string();
    }
    bool remove_file(const std::string& name, std::string&) override
    {
        files.erase(name);
        return true;
    }
    TextInput open_input(const std::string& name, std::string& reason, long long) override
    {
        if (!files.count(name)) {
            reason = name + " is not there";
            return no_text_input;
        }
        reading = lines_of(files[name]);
        next_line = 0;
        return 1;
    }
    LineRead read_line_of(TextInput) override
    {
        if (next_line == reading.size())
            return {"", ReadOutcome::end_of_data};
        return {reading[next_line++], ReadOutcome::line};
    }
    void close(TextInput) override {}
    LoadOutcome load(const std::string& name, std::size_t, std::string& bytes,
                     std::string& reason) override
    {
        if (!files.count(name)) {
            reason = name + " is not there";
            return LoadOutcome::failure;
        }
        bytes = files[name];
        return LoadOutcome::loaded;
    }
    bool store(const std::string& name, const std::string& bytes, std::string& reason) override
    {
        reason = store_reason;
        if (store_reason.empty())
            files[name] = bytes;
        return store_reason.empty();
    }
    bool apart(const std::string&, const std::vector<std::string>&, std::string&) override
    {
        return true;
    }
    void remove_stale_temporaries(const std::string&) override {}

  private:
    static std::vector<std::string> lines_of(const std::string& bytes)
    {
        std::vector<std::string> lines;
        std::string line;
        for (char c : bytes) {
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else if (c != '\r') {
                line.push_back(c);
            }
        }
        if (!line.empty())
            lines.push_back(line);
        return lines;
    }

    int colour = con_light_grey;
    ConStream stream = ConStream::report;
    std::size_t next_typed = 0;
    std::vector<std::string> reading;
    std::size_t next_line = 0;
};
