#include "command_line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "encoder.h"
#include "message.h"
#include "usage.h"

namespace {

std::string format_list()
{
    std::string list;
    std::size_t count = sizeof symbol_formats / sizeof symbol_formats[0];
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            list += i + 1 < count ? ", " : " or ";
        list += symbol_formats[i].name;
    }
    return list;
}

bool take_format(const std::string& value, Command* command)
{
    const FormatEntry* entry = find_format(value);
    if (!entry) {
        command->reason = "--format " + value + ": the format is one of " + format_list();
        return false;
    }
    command->format = entry->format;
    return true;
}

// Why a name cannot be the file to write; empty when it can. Wildcards are
// refused ('?' also stands, on Windows, where the code page had no character
// for one typed), and so are the encoder's listing and error output, which
// the run deletes.
std::string output_name_fault(const std::string& name)
{
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '?' || c == '*' || c == '"')
            return "a file name cannot hold control characters, '?', '*' or '\"'";
    }
    std::size_t slash = name.find_last_of("/\\");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (base.empty() || base == "." || base == "..")
        return "it names a directory, not a file";
    if (upper_case(base) == listing_file_name)
        return "that is the encoder's listing, which the run deletes";
    if (upper_case(base) == error_output_file_name)
        return "that is the encoder's error output, which the run deletes";
    return {};
}

bool take_output(const std::string& value, Command* command)
{
    std::string fault = output_name_fault(value);
    if (!fault.empty()) {
        command->reason = "--output " + value + ": " + fault;
        return false;
    }
    command->output = value;
    return true;
}

// A number for one of the sound's values, in the range the modulator takes.
bool take_number(const char* name, const std::string& value, double* into, Command* command)
{
    char* end = nullptr;
    double number = std::strtod(value.c_str(), &end);
    if (value.empty() || *end != '\0' || !std::isfinite(number)) {
        command->reason = std::string(name) + " " + value + ": a number is needed";
        return false;
    }
    double before = *into;
    *into = number;
    std::string problem = audio_signal_problem(command->signal);
    if (!problem.empty()) {
        *into = before;
        command->reason = std::string(name) + " " + value + ": " + problem;
        return false;
    }
    return true;
}

// The options that shape the sound alone.
const char* const sound_options[] = {"--centre", "--period", "--ppm"};

// Every option the program knows; a new option is a new row here. An
// answered one stands alone; --read takes the rest of the line as its file;
// a run option takes a value and may be followed by others, then the message.
enum class OptionKind { answered, read_back, run_option };

struct KnownOption {
    const char* word;  // as typed, exactly
    OptionKind kind;
    UsageAnswer answer = UsageAnswer::help;  // what an answered one prints
    std::string (*needed)() = nullptr;  // a run option: what its value is to be
    bool (*take)(const std::string& value, Command* command) = nullptr;
};

const KnownOption known_options[] = {
    {"-h", OptionKind::answered, UsageAnswer::help},
    {"--help", OptionKind::answered, UsageAnswer::help},
    {"/?", OptionKind::answered, UsageAnswer::help},
    {"--version", OptionKind::answered, UsageAnswer::version},
    {"--read", OptionKind::read_back},
    {"--format", OptionKind::run_option, UsageAnswer::help,
     [] { return "a format: " + format_list(); }, take_format},
    {"--output", OptionKind::run_option, UsageAnswer::help,
     [] { return std::string("a file name"); }, take_output},
    {"--centre", OptionKind::run_option, UsageAnswer::help,
     [] { return std::string("a frequency in Hz"); },
     [](const std::string& v, Command* c) {
         return take_number("--centre", v, &c->signal.centre_hz, c);
     }},
    {"--period", OptionKind::run_option, UsageAnswer::help,
     [] { return std::string("a number of seconds"); },
     [](const std::string& v, Command* c) {
         return take_number("--period", v, &c->signal.period_s, c);
     }},
    {"--ppm", OptionKind::run_option, UsageAnswer::help,
     [] { return std::string("the symbol rate's error in ppm"); },
     [](const std::string& v, Command* c) {
         return take_number("--ppm", v, &c->signal.rate_error_ppm, c);
     }},
};
constexpr std::size_t known_option_count = sizeof known_options / sizeof known_options[0];

// The option a word is: its own word, or a run option's word and '=' with
// its value; null for any other word.
const KnownOption* known_option(const std::string& word)
{
    for (const KnownOption& option : known_options) {
        std::string name = option.word;
        if (word == name || (option.kind == OptionKind::run_option &&
                             word.compare(0, name.size() + 1, name + "=") == 0))
            return &option;
    }
    return nullptr;
}

bool is_ascii_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "--word" or "-" and a letter; "-12", "-", "--" and "-- x" are not.
bool looks_like_option(const std::string& word)
{
    if (word.size() >= 2 && word[0] == '-' && is_ascii_letter(word[1]))
        return true;
    return word.size() >= 3 && word[0] == '-' && word[1] == '-' && is_ascii_letter(word[2]);
}

// Where the reading stands: in the shell's words (the next one), or in the
// tail (the place of the next word).
struct Cursor {
    const CommandArguments& arguments;
    std::size_t next = 0;
};

bool split(const Cursor& at)
{
    return at.arguments.split_by_shell;
}

const std::string& tail(const Cursor& at)
{
    return at.arguments.tail;
}

void skip_blanks(Cursor* at)
{
    while (at->next < tail(*at).size() && tail(*at)[at->next] == ' ')
        ++at->next;
}

// The next word: the shell's, or the tail's up to a blank.
std::string next_word(const Cursor& at)
{
    if (split(at))
        return at.next < at.arguments.words.size() ? at.arguments.words[at.next] : std::string();
    std::size_t end = std::min(tail(at).find(' ', at.next), tail(at).size());
    return tail(at).substr(at.next, end - at.next);
}

// Whether the next word is the last one.
bool last_word(const Cursor& at)
{
    if (split(at))
        return at.next + 1 >= at.arguments.words.size();
    return tail(at).find(' ', at.next) == std::string::npos;
}

// All from the next word on: the shell's words joined by blanks, or the
// tail as typed.
std::string rest(const Cursor& at)
{
    if (!split(at))
        return tail(at).substr(std::min(at.next, tail(at).size()));
    std::string text;
    for (std::size_t i = at.next; i < at.arguments.words.size(); ++i)
        text += (i > at.next ? " " : "") + at.arguments.words[i];
    return text;
}

// In the tail: the word at the cursor, or the text between a pair of double
// quotes; the cursor moves past it. False when a quote is not closed or the
// word goes on after it.
bool read_tail_value(Cursor* at, std::string* value)
{
    const std::string& text = tail(*at);
    std::size_t& place = at->next;
    if (place < text.size() && text[place] == '"') {
        std::size_t closing = text.find('"', place + 1);
        if (closing == std::string::npos)
            return false;
        *value = text.substr(place + 1, closing - place - 1);
        place = closing + 1;
        return place == text.size() || text[place] == ' ';
    }
    std::size_t end = std::min(text.find(' ', place), text.size());
    *value = text.substr(place, end - place);
    place = end;
    return true;
}

// The value of the run option whose word is next, after its '=' or as the
// word after it; the cursor moves past both. False when a value in quotes
// (Windows) is not closed.
bool take_value(Cursor* at, const KnownOption& option, std::string* value)
{
    std::size_t name = std::char_traits<char>::length(option.word);
    if (split(*at)) {
        std::string word = next_word(*at);
        ++at->next;
        if (word.size() > name) {
            *value = word.substr(name + 1);
        } else {
            *value = next_word(*at);
            at->next = std::min(at->next + 1, at->arguments.words.size());
        }
        // A value in a second pair of quotes, which the shell left, as the
        // command line was once read on POSIX too: no name holds a quote.
        if (value->size() >= 2 && value->front() == '"' && value->back() == '"')
            *value = value->substr(1, value->size() - 2);
        return true;
    }
    at->next += name;
    if (at->next < tail(*at).size() && tail(*at)[at->next] == '=')
        ++at->next;
    else
        skip_blanks(at);
    bool read = read_tail_value(at, value);
    skip_blanks(at);
    return read;
}

// --read's file: the rest of the line, without the blanks around it and a
// pair of double quotes around it (as a Windows command line gives a name
// with blanks); the include file when it names none.
std::string read_file_of(const std::string& rest)
{
    std::string name = without_blanks_around(rest);
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        name = name.substr(1, name.size() - 2);
    return name.empty() ? include_file_name : name;
}

// The message part: what follows a first word "--", else all of it.
std::string message_of(const std::string& rest)
{
    // "--" first lets the message be a word the command line would take as
    // an option (-h, --help, /?, --version).
    if (rest.rfind("-- ", 0) == 0)
        return rest.substr(3);
    return rest;
}

// The run's options from the front; the message after them.
void read_run(Cursor* at, Command* command, RunServices& services)
{
    bool seen[known_option_count] = {};
    bool any = false;
    for (;;) {
        const KnownOption* option = known_option(next_word(*at));
        if (!option || option->kind != OptionKind::run_option)
            break;
        std::size_t index = static_cast<std::size_t>(option - known_options);
        if (seen[index]) {
            command->reason = std::string(option->word) + " is given twice";
            return;
        }
        seen[index] = any = true;
        std::string value;
        if (!take_value(at, *option, &value)) {
            command->reason = std::string(option->word) +
                             ": a value in double quotes needs its closing quote, then a blank";
            return;
        }
        if (value.empty()) {
            command->reason = std::string(option->word) + " needs " + option->needed();
            return;
        }
        if (!option->take(value, command))
            return;
    }
    for (const char* name : sound_options)
        for (std::size_t i = 0; i < known_option_count; ++i)
            if (seen[i] && known_options[i].word == std::string(name) &&
                command->format != SymbolFormat::wav) {
                command->reason = std::string(name) + " is for --format wav alone";
                return;
            }
    std::string text = rest(*at);
    // Blanks between the options and the message are no part of it.
    if (any)
        text.erase(0, text.find_first_not_of(' ') == std::string::npos
                          ? text.size()
                          : text.find_first_not_of(' '));
    // The shell's words are the system's bytes: a file name stays as it is,
    // and only the message becomes text of the code page.
    command->message = split(*at) ? services.message_text(message_of(text)) : message_of(text);
}

// A command line refused: why, as what was typed is shown.
void refuse(Command* command, const std::string& why, const CommandArguments& arguments,
            RunServices& services)
{
    command->action = CommandAction::refuse;
    command->text = usage_refusal(services.shown_text(why), services.shown_text(arguments.tail));
}

}  // namespace

Command read_command(const CommandArguments& arguments, RunServices& services)
{
    Command command;
    Cursor at{arguments};
    std::string word = next_word(at);
    const KnownOption* option = known_option(word);
    if (option && option->kind == OptionKind::read_back) {
        command.action = CommandAction::read_back;
        at.next += arguments.split_by_shell ? 1 : word.size();
        command.read_file = read_file_of(rest(at));
        return command;
    }
    bool alone = last_word(at);
    if (option && option->kind == OptionKind::answered) {
        if (alone) {
            command.action = CommandAction::answer;
            command.text = usage_answer(option->answer);
            return command;
        }
        if (arguments.split_by_shell) {
            refuse(&command, word + " takes nothing after it", arguments, services);
            return command;
        }
    } else if (!option && arguments.split_by_shell && looks_like_option(word)) {
        refuse(&command, "unknown option " + word, arguments, services);
        return command;
    }
    read_run(&at, &command, services);
    // Where the shell split the words an option that cannot be used is a
    // command line refused; on Windows the run shows it, as it always did.
    if (arguments.split_by_shell && !command.reason.empty())
        refuse(&command, command.reason, arguments, services);
    return command;
}

std::string output_file(const Command& command)
{
    return command.output.empty() ? format_entry(command.format).file_name : command.output;
}
