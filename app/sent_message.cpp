#include "sent_message.h"

#include <algorithm>
#include <cstddef>

#include "message.h"

namespace {

// The characters that free text can carry; the encoder sends a blank for
// any other.
const std::string free_text_alphabet = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ+-./?";

std::string without_trailing_blanks(std::string text)
{
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string without_leading_blanks(const std::string& text)
{
    std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

// The column of a title in the title line, or npos.
std::size_t column_of(const std::string& titles, const std::string& title)
{
    return titles.find(title);
}

bool is_rule(const std::string& line)
{
    return line.size() >= 10 && line.find_first_not_of('-') == std::string::npos;
}

// Whether every character in which the two texts differ is one that free
// text cannot carry and the encoder sent as a blank.
bool only_unsendable_characters_differ(const std::string& expected, const std::string& sent)
{
    std::size_t length = std::max(expected.size(), sent.size());
    bool any = false;
    for (std::size_t i = 0; i < length; ++i) {
        char want = i < expected.size() ? expected[i] : ' ';
        char got = i < sent.size() ? sent[i] : ' ';
        if (want == got)
            continue;
        if (got != ' ' || free_text_alphabet.find(want) != std::string::npos)
            return false;
        any = true;
    }
    return any;
}

}  // namespace

SentMessage read_message_line(const std::vector<std::string>& lines)
{
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
        const std::string& titles = lines[i];
        std::size_t decoded = column_of(titles, "Decoded");
        std::size_t flag = column_of(titles, "Err");
        if (column_of(titles, "Message") == std::string::npos || decoded == std::string::npos ||
            flag == std::string::npos || flag < decoded || !is_rule(lines[i + 1]))
            continue;
        const std::string& line = lines[i + 2];
        if (line.size() < flag || without_leading_blanks(line).rfind("1.", 0) != 0)
            return {};
        SentMessage sent;
        sent.known = true;
        sent.text = without_trailing_blanks(line.substr(decoded, flag - decoded));
        // The flag stands between the "Err" title and the type.
        std::size_t type = titles.find_first_not_of(' ', flag + 3);
        std::string flag_field = line.substr(flag, type == std::string::npos ? 4 : type - flag);
        sent.changed = flag_field.find('*') != std::string::npos;
        if (type != std::string::npos && line.size() > type - 1)
            sent.type = without_trailing_blanks(without_leading_blanks(line.substr(type - 1)));
        return sent;
    }
    return {};
}

std::string sending_notice(const std::string& given, const std::string& argument,
                           const SentMessage& sent)
{
    if (!sent.known || without_trailing_blanks(given) == sent.text)
        return {};
    std::string reasons;
    auto add = [&](const std::string& reason) {
        reasons += (reasons.empty() ? "" : "; ") + reason;
    };
    if (without_trailing_blanks(given).size() > message_limit)
        add("cut to " + std::to_string(message_limit) + " characters");
    std::string kept = given.substr(0, message_limit);
    if (kept.find_first_of("\"%") != std::string::npos)
        add("quotes and percent signs removed");
    if (!argument.empty() && argument[0] == ' ' && sent.text.rfind(' ', 0) != 0)
        add("leading blanks dropped");
    if (only_unsendable_characters_differ(without_leading_blanks(argument), sent.text))
        add("characters the encoder cannot send became blanks");
    std::string row = "Will be sent as \"" + sent.text + "\"";
    return reasons.empty() ? row : row + " (" + reasons + ")";
}
