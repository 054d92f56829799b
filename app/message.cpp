#include "message.h"

#include "platform/console.h"
#include "platform/system.h"

char upper_case_byte(char byte)
{
    // Where char is signed, 0x81 would be negative and match no case below.
    unsigned char b = static_cast<unsigned char>(byte);
    if (b >= 'a' && b <= 'z')
        return static_cast<char>(b - 'a' + 'A');
    switch (b) {
    case 0x81: return static_cast<char>(0x9A);  // ü
    case 0x82: return static_cast<char>(0x90);  // é
    case 0x84: return static_cast<char>(0x8E);  // ä
    case 0x86: return static_cast<char>(0x8F);  // å
    case 0x87: return static_cast<char>(0x80);  // ç
    case 0x94: return static_cast<char>(0x99);  // ö
    case 0xA4: return static_cast<char>(0xA5);  // ñ
    default: return byte;
    }
}

std::string upper_case(std::string text)
{
    for (char& c : text)
        c = upper_case_byte(c);
    return text;
}

std::string without_blanks_around(const std::string& text)
{
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string sendable_text(const std::string& raw, bool ascii_only)
{
    std::string text = raw;
    if (ascii_only)
        for (char& c : text)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
                c = ' ';
    return text;
}

std::string normalise_message(const std::string& raw, bool ascii_only)
{
    return upper_case(sendable_text(raw, ascii_only).substr(0, msk144_message_limit));
}

TakenMessage take_message(RunServices& io, const std::string& given)
{
    TakenMessage taken;
    std::string raw = given;
    if (raw.empty()) {
        io.write(message_prompt);
        switch (io.read_line(raw, taken.system_reason)) {
        case ReadOutcome::line: taken.typed = io.has_keyboard(); break;
        case ReadOutcome::end_of_data:
            taken.reason = "No message was given: the input ended before any character";
            return taken;
        case ReadOutcome::failure:
            taken.reason = "The message cannot be read from standard input";
            return taken;
        }
    }
    taken.message = normalise_message(raw, io.family() == SystemFamily::posix);
    if (taken.message.empty()) {
        taken.message = default_message;
        io.write(taken.message);
        io.new_line();
    }
    taken.given = raw.empty() ? taken.message : upper_case(raw);
    return taken;
}
