#include "sent_message.h"

#include <algorithm>
#include <cstddef>

#include "msk144/msk144.h"

namespace {

std::string without_trailing_blanks(std::string text)
{
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

const std::string unsendable_reason = "characters the encoder cannot send became blanks";

// Each run of blanks as one blank, as the encoder's free text takes them.
std::string with_single_blanks(const std::string& text)
{
    std::string single;
    for (char c : text)
        if (c != ' ' || single.empty() || single.back() != ' ')
            single.push_back(c);
    return single;
}

// Whether the words sent are some of the words given, in order, and fewer.
bool words_dropped(const std::string& given, const std::string& sent)
{
    auto words = [](const std::string& text) {
        std::vector<std::string> list;
        std::size_t at = 0;
        while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
            std::size_t end = text.find(' ', at);
            list.push_back(text.substr(at, end - at));
            at = end;
        }
        return list;
    };
    std::vector<std::string> all = words(given), kept = words(sent);
    std::size_t next = 0;
    for (const std::string& word : kept) {
        while (next < all.size() && all[next] != word)
            ++next;
        if (next == all.size())
            return false;
        ++next;
    }
    return kept.size() < all.size();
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
        if (got != ' ' || msk144_free_text_alphabet.find(want) != std::string_view::npos)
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
    if (!sent.known || (without_trailing_blanks(given) == sent.text && sent.note.empty()))
        return {};
    std::string reasons;
    auto add = [&](const std::string& reason) {
        if (reasons.find(reason) == std::string::npos)
            reasons += (reasons.empty() ? "" : "; ") + reason;
    };
    if (without_trailing_blanks(given).size() > msk144_message_limit)
        add("cut to " + std::to_string(msk144_message_limit) + " characters");
    std::string kept = given.substr(0, msk144_message_limit);
    if (kept.find_first_of("\"%") != std::string::npos)
        add("quotes and percent signs removed");
    // Characters that intake made blanks already (POSIX) count as those
    // that the encoder makes blanks.
    std::string typed;
    for (char c : kept)
        if (c != '"' && c != '%')
            typed.push_back(c);
    if (!argument.empty() && argument[0] == ' ' && sent.text.rfind(' ', 0) != 0)
        add("leading blanks dropped");
    if (typed.size() == argument.size() && typed != argument)
        add(unsendable_reason);
    std::string expected = without_leading_blanks(argument);
    // Free text holds fewer characters than a message: the encoder sends the
    // first of them, counted after its blanks in a row became one.
    std::string single_text = with_single_blanks(without_trailing_blanks(expected));
    if (sent.type.rfind("0.0", 0) == 0 && single_text.size() > msk144_free_text_limit) {
        if (single_text != without_trailing_blanks(expected))
            add("blanks in a row became one");
        add("free text carries " + std::to_string(msk144_free_text_limit) +
            " characters: the first " + std::to_string(msk144_free_text_limit) + " are sent");
        expected = without_trailing_blanks(single_text.substr(0, msk144_free_text_limit));
    }
    if (only_unsendable_characters_differ(expected, sent.text)) {
        add(unsendable_reason);
    } else if (without_trailing_blanks(expected) != sent.text) {
        std::string single = with_single_blanks(without_trailing_blanks(expected));
        if (single != without_trailing_blanks(expected))
            add("blanks in a row became one");
        if (single != sent.text && only_unsendable_characters_differ(single, sent.text))
            add(unsendable_reason);
        else if (single != sent.text && sent.type.rfind("0.0", 0) == 0)
            add("the encoder changed it in its free text");
        else if (single != sent.text)
            add(words_dropped(single, sent.text)
                    ? "the encoder read it as another message type and dropped words it could "
                      "not place"
                    : "the encoder read it as another message type");
    }
    if (!sent.note.empty())
        add(sent.note);
    std::string row = "Will be sent as \"" + sent.text + "\"";
    return reasons.empty() ? row : row + " (" + reasons + ")";
}

std::vector<std::string> word_rows(const std::string& text, std::size_t width)
{
    std::vector<std::string> rows;
    // A row that filled the screen's width would leave an empty row after
    // it: each row holds one cell less.
    if (width < 2 || text.size() < width)
        return {text};
    std::size_t room = width - 1;
    std::size_t at = 0;
    while (text.size() - at > room) {
        std::size_t cut = text.rfind(' ', at + room);
        if (cut == std::string::npos || cut <= at)
            cut = at + room;  // a word longer than a row
        rows.push_back(without_trailing_blanks(text.substr(at, cut - at)));
        at = cut;
        while (at < text.size() && text[at] == ' ')
            ++at;
    }
    if (at < text.size())
        rows.push_back(text.substr(at));
    return rows;
}
