// Reads messages, one a line as hex bytes, and prints for each the built-in
// encoder's result as one tab-separated line: symbols ("(none)" when there
// would be no symbol lines), changed flag (* or -), type, type name, the
// rule that decided ("-" for none), whether it refuses (R or -), sent text
// as hex bytes (it may hold a tab or a line feed from a hashed call). With
// --rules, prints the rule table instead: identifier, kind, example; with
// --empty-frame, the symbols of a payload of 0. The comparison script reads
// these lines.
#include <cstdio>
#include <iostream>
#include <string>

#include "msk144.h"
#include "rules.h"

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

// The symbols as the listing would hold them: a short form's 40 (their
// count, not their values), none at all for a text the encoder withholds.
std::string listed_symbols(const Msk144Encoding& e)
{
    switch (e.listed) {
    case Msk144Listed::frame: return msk144_symbol_text(e.symbols);
    case Msk144Listed::short_form: return std::string(msk144_short_form_symbol_count, '0');
    case Msk144Listed::no_symbol_lines: return "(none)";
    case Msk144Listed::withheld: return "";
    }
    return "";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--rules") {
        for (int i = 0; i < rule_count; ++i)
            std::cout << rules[i].id << '\t'
                      << (rules[i].kind == RuleKind::undefined ? "undefined" : "compatible") << '\t'
                      << rules[i].example << '\n';
        return 0;
    }
    if (argc > 1 && std::string(argv[1]) == "--empty-frame") {
        std::cout << msk144_symbol_text(msk144_empty_frame()) << '\n';
        return 0;
    }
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
        std::cout << listed_symbols(e) << '\t' << (e.changed ? '*' : '-')
                  << '\t' << e.type << '\t' << e.type_name << '\t'
                  << (e.rule.empty() ? "-" : e.rule) << '\t' << (e.refusal.empty() ? '-' : 'R')
                  << '\t';
        for (unsigned char c : e.sent_text)
            std::cout << "0123456789abcdef"[c >> 4] << "0123456789abcdef"[c & 15];
        std::cout << '\n';
    }
    return 0;
}
