/*
 * Splits a command tail into leading options and the message after them. read_options matches the
 * word at its position against value_options, reads a value and hands it to that row's take
 * function, which checks and stores it. The first word that matches no row ends the loop and
 * begins message_tail. The first fault returns at once, so fault has to be looked at before the
 * other fields are used.
 */
#include "options.h"

#include <algorithm>

#include "encoder.h"
#include "message.h"

namespace {

std::string format_list()
{
    std::string list;
    std::size_t count = sizeof symbol_formats / sizeof symbol_formats[0];
    for (std::size_t i = 0; i < count; ++i) {
        // The last name is joined with " or " and the ones between with a comma: "de, retlw, c or
        // xc8-eeprom".
        if (i > 0)
            list += i + 1 < count ? ", " : " or ";
        list += symbol_formats[i].name;
    }
    return list;
}

bool take_format(const std::string& value, Options* options)
{
    const FormatEntry* entry = find_format(value);
    if (!entry) {
        options->fault = "--format " + value + ": the format is one of " + format_list();
        return false;
    }
    options->format = entry->format;
    return true;
}

// Why a name cannot be the file to write; empty when it can. Wildcards and
// '?', which stands where the code page had no character for one typed, are
// refused, and so is the encoder's listing, which the run deletes.
std::string output_name_fault(const std::string& name)
{
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '?' || c == '*' || c == '"')
            return "a file name cannot hold control characters, '?', '*' or '\"'";
    }
    // Both separators count on each system, so "a\." has the base "." and is refused as a
    // directory.
    std::size_t slash = name.find_last_of("/\\");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (base.empty() || base == "." || base == "..")
        return "it names a directory, not a file";
    // Upper-casing first makes "msk144temp.txt" match too, in whatever directory it is named.
    if (upper_case(base) == listing_file_name)
        return "that is the encoder's listing, which the run deletes";
    return {};
}

bool take_output(const std::string& value, Options* options)
{
    std::string fault = output_name_fault(value);
    if (!fault.empty()) {
        options->fault = "--output " + value + ": " + fault;
        return false;
    }
    options->output = value;
    return true;
}

// One row per option; take returns false after setting fault. needed is a function so that its
// text is built only for a missing value.
struct ValueOption {
    const char* name;
    std::string (*needed)();  // what the value is to be, for one that is missing
    bool (*take)(const std::string& value, Options* options);
};

const ValueOption value_options[] = {
    {"--format", [] { return "a format: " + format_list(); }, take_format},
    {"--output", [] { return std::string("a file name"); }, take_output},
};
constexpr std::size_t value_option_count = sizeof value_options / sizeof value_options[0];

void skip_blanks(const std::string& text, std::size_t* at)
{
    while (*at < text.size() && text[*at] == ' ')
        ++*at;
}

// The word at *at, or the text between a pair of double quotes; *at moves
// past it. False when a quote is not closed or the word goes on after it.
bool read_value(const std::string& text, std::size_t* at, std::string* value)
{
    // The quotes are dropped and nothing inside them is an escape. In "a"b the b follows the
    // closing quote directly, which gives false.
    if (*at < text.size() && text[*at] == '"') {
        std::size_t closing = text.find('"', *at + 1);
        if (closing == std::string::npos)
            return false;
        *value = text.substr(*at + 1, closing - *at - 1);
        *at = closing + 1;
        return *at == text.size() || text[*at] == ' ';
    }
    // Without a later blank, find gives npos and min turns that into the end of the text. At the
    // very end the value comes out empty, which the caller reports as missing.
    std::size_t end = std::min(text.find(' ', *at), text.size());
    *value = text.substr(*at, end - *at);
    *at = end;
    return true;
}

}  // namespace

Options read_options(const std::string& tail)
{
    Options options;
    // Indexed like value_options. As a repeat is refused, the loop takes each option at most once.
    bool seen[value_option_count] = {};
    std::size_t at = 0;
    for (;;) {
        // '=' ends the word as a blank does, so "--format=c" yields "--format" with end at 8, on
        // the '='.
        std::size_t end = std::min(tail.find_first_of(" =", at), tail.size());
        std::string word = tail.substr(at, end - at);
        std::size_t index = 0;
        while (index < value_option_count && word != value_options[index].name)
            ++index;
        // at has not moved past this word, so the message keeps it.
        if (index == value_option_count)
            break;
        const ValueOption& option = value_options[index];
        if (seen[index]) {
            options.fault = std::string(option.name) + " is given twice";
            return options;
        }
        seen[index] = true;
        at = end;
        // Blanks are skipped only in the form without '='. In "--format= CQ" the value is
        // therefore empty and CQ is not taken for a format.
        if (at < tail.size() && tail[at] == '=')
            ++at;
        else
            skip_blanks(tail, &at);
        std::string value;
        if (!read_value(tail, &at, &value)) {
            options.fault = std::string(option.name) +
                            ": a value in double quotes needs its closing quote, then a blank";
            return options;
        }
        if (value.empty()) {
            options.fault = std::string(option.name) + " needs " + option.needed();
            return options;
        }
        if (!option.take(value, &options))
            return options;
        // Drops the blanks before the next option or the message; those inside the message stay,
        // as in "cq  dx".
        skip_blanks(tail, &at);
    }
    // at may equal the tail's size, for which substr gives an empty string.
    options.message_tail = tail.substr(at);
    return options;
}

std::string output_file(const Options& options)
{
    return options.output.empty() ? format_entry(options.format).file_name : options.output;
}
