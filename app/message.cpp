#include "message.h"

#include "platform/console.h"

char upper_case_byte(char byte)
{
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

std::string normalise_message(const std::string& raw)
{
    return upper_case(raw.substr(0, message_limit));
}

std::string message_of_tail(const std::string& tail)
{
    // "--" first lets the message be a word the command line would take as
    // an option (-h, --help, /?, --version).
    if (tail.rfind("-- ", 0) == 0)
        return tail.substr(3);
    return tail;
}

std::string take_message(const std::string& tail, std::string* given)
{
    std::string raw = message_of_tail(tail);
    if (raw.empty()) {
        con_write(message_prompt);
        raw = con_read_line();
    }
    std::string message = normalise_message(raw);
    if (message.empty()) {
        message = default_message;
        con_write(message);
        con_new_line();
    }
    *given = raw.empty() ? message : upper_case(raw);
    return message;
}
