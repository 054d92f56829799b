#include "platform/portable/line_editor.h"

#include "platform/portable/codepage.h"

namespace {

constexpr char32_t backspace = 8;
constexpr char32_t enter = 13;
constexpr char32_t line_feed = 10;
constexpr char32_t ctrl_c = 3;
constexpr char32_t ctrl_d = 4;
constexpr std::size_t piped_block_size = 64 * 1024;

}  // namespace

LineAction line_action(const LineSource& source, std::size_t length, char32_t character)
{
    if (character == backspace)
        return length > 0 ? LineAction::rub_out : LineAction::none;
    if (character == enter || (character == line_feed && source.line_feed_finishes))
        return LineAction::finish;
    if (character == ctrl_c && source.interrupt_key)
        return LineAction::interrupt;
    if (character == ctrl_d && source.end_of_input_key && length == 0)
        return LineAction::end_of_input;
    // Ctrl+C and Ctrl+D also end up here when the source gives them no meaning, so from a pipe
    // they are dropped.
    if (character < 32)
        return LineAction::none;
    // The limit is tested last, so a full line still takes Backspace and Enter.
    return length < line_input_limit ? LineAction::append : LineAction::none;
}

LineRead read_piped_line(BlockSource source, void* context, bool from_utf8)
{
    std::string line;
    std::string block(piped_block_size, '\0');
    // Lives outside the block loop, so that a character split between two blocks is still put
    // together.
    Utf8Decoder utf8;
    bool any_byte = false;
    for (;;) {
        long got = source(context, block.data(), block.size());
        if (got < 0)
            return {std::string(), ReadOutcome::failure};
        // any_byte decides, not the length of the line: data holding only a Ctrl+C gives an empty
        // line, not the end of the data.
        if (got == 0)
            return {line, any_byte ? ReadOutcome::line : ReadOutcome::end_of_data};
        any_byte = true;
        for (long i = 0; i < got; ++i) {
            unsigned char byte = static_cast<unsigned char>(block[static_cast<std::size_t>(i)]);
            char32_t characters[2] = {byte, 0};
            int count = from_utf8 ? utf8_feed(utf8, byte, characters) : 1;
            for (int k = 0; k < count; ++k) {
                char32_t c = characters[k];
                // From UTF-8, each character becomes a single code unit (C3 A9 is kept as E9), so
                // one pop_back removes a whole character.
                char unit =
                    static_cast<char>(from_utf8 ? unicode_to_cp1252(c, cp1252_no_character) : c);
                switch (line_action(piped_input, line.size(), c)) {
                case LineAction::append: line.push_back(unit); break;
                // The line cannot be empty here: line_action answers rub_out only for a length
                // above 0.
                case LineAction::rub_out: line.pop_back(); break;
                case LineAction::finish: return {line, ReadOutcome::line};
                default: break;
                }
            }
        }
    }
}

ReadOutcome finish_piped_line(const LineRead& read, std::string& line, std::string& reason,
                              std::string (*failure_reason)(), void (*echo)(const std::string&),
                              void (*new_line)())
{
    if (read.outcome == ReadOutcome::line) {
        line = read.text;
        echo(line);
    } else if (read.outcome == ReadOutcome::failure) {
        reason = failure_reason();
    }
    new_line();
    return read.outcome;
}
