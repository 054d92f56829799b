// Reads messages, one a line as hex bytes, and prints for each the built-in
// encoder's result as one tab-separated line: symbols ("(none)" when there
// would be no symbol lines), changed flag (* or -),
// type, type name, sent text as hex bytes (it may hold a tab or a line feed
// from a hashed call). The comparison script reads these lines.
#include <cstdio>
#include <iostream>
#include <string>

#include "msk144.h"

namespace {

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

int main()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        std::string message;
        for (std::size_t i = 0; i + 1 < line.size(); i += 2) {
            int high = hex_value(line[i]);
            int low = hex_value(line[i + 1]);
            if (high < 0 || low < 0)
                break;
            message.push_back(static_cast<char>(high * 16 + low));
        }
        Msk144Encoding e = msk144_encode(message);
        std::cout << (e.no_symbol_lines ? "(none)" : e.symbols) << '\t' << (e.changed ? '*' : '-')
                  << '\t' << e.type << '\t' << e.type_name << '\t';
        for (unsigned char c : e.sent_text)
            std::cout << "0123456789abcdef"[c >> 4] << "0123456789abcdef"[c & 15];
        std::cout << '\n';
    }
    return 0;
}
