#include "targets.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "user_documents.h"

namespace {

// A document's text as a sentence reads: markdown's backticks and roff's
// \- gone, every run of blanks and line ends one blank.
std::string plain_text(const std::string& document)
{
    std::string text;
    for (std::size_t i = 0; i < document.size(); ++i) {
        char c = document[i];
        if (c == '`')
            continue;
        if (c == '\\' && i + 1 < document.size() && document[i + 1] == '-')
            continue;
        if (c == ' ' || c == '\n' || c == '\t') {
            if (!text.empty() && text.back() != ' ')
                text += ' ';
            continue;
        }
        text += c;
    }
    return text;
}

struct Document {
    const char* name;
    std::string text;
    // Where the document states where a family keeps its data EEPROM, as
    // the table says it: each must be there.
    std::vector<std::string> statements;
};

// Addresses the documents give that belong to no family's table row: the
// examples' program memory.
const std::vector<std::string> program_memory_addresses = {
    "org 0x0000 ; program memory", "in program memory at 0x0002"};

std::vector<Document> documents()
{
    const std::string mid = address_text(mid_range_target.eeprom_address);
    const std::string mid_hex = address_text(mid_range_target.eeprom_hex_address);
    const std::string pic18 = address_text(pic18_target.eeprom_address);
    const std::string both = "(" + mid + " on mid-range PIC16 parts, " + pic18 + " on " +
                             pic18_target.parts + " parts)";
    return {
        {"README.md",
         plain_text(readme_document),
         {"on " + std::string(mid_range_target.parts) + " parts word " + mid +
              ", byte address " + mid_hex + " in the file",
          "on " + std::string(pic18_target.parts) + " parts " + pic18 + ", one byte an address",
          both,
          // --read's report, and the EEPROM byte 8 of a frame.
          "(Intel HEX, data EEPROM at " + mid + ")",
          "(EEPROM " + address_text(mid_range_target.eeprom_address + 8) + ", line 11)",
          // The example beacon's layout.
          "org " + mid + " ; data EEPROM"}},
        {"doc/sympacker.1.in",
         plain_text(manual_page_document),
         {"from word " + mid + " (byte address " + mid_hex + " in the file) on a mid-range PIC16 or " +
              "PIC12F6xx, from " + pic18 + " on a " + pic18_target.parts,
          both}},
        {"examples/README.md",
         plain_text(examples_readme_document),
         {"mid-range part with Timer2 and a data EEPROM at " + mid}},
    };
}

// Marks where each of the phrases stands in the text; false when one is
// nowhere.
bool mark_phrases(const std::string& text, const std::vector<std::string>& phrases,
                  std::vector<bool>& covered, std::string* missing)
{
    bool all = true;
    for (const std::string& phrase : phrases) {
        std::size_t at = text.find(phrase);
        if (at == std::string::npos) {
            *missing += "\n  " + phrase;
            all = false;
        }
        for (; at != std::string::npos; at = text.find(phrase, at + 1))
            for (std::size_t i = at; i < at + phrase.size(); ++i)
                covered[i] = true;
    }
    return all;
}

TEST(Targets, EveryAddressTheDocumentsStateIsTheTables)
{
    for (const Document& document : documents()) {
        std::vector<bool> covered(document.text.size(), false);
        std::string missing;
        EXPECT_TRUE(mark_phrases(document.text, document.statements, covered, &missing))
            << document.name << " does not say, as targets.h has it:" << missing;
        mark_phrases(document.text, program_memory_addresses, covered, &missing);
        // Any other address is one the table does not vouch for.
        std::regex address("0x[0-9A-Fa-f]{4,}");
        for (std::sregex_iterator it(document.text.begin(), document.text.end(), address), end;
             it != end; ++it) {
            std::size_t at = static_cast<std::size_t>(it->position());
            EXPECT_TRUE(covered[at])
                << document.name << " states " << it->str() << " where targets.h does not: "
                << document.text.substr(at >= 60 ? at - 60 : 0, 120);
        }
    }
}

TEST(Targets, EveryTableLimitTheDocumentsStateIsTheTables)
{
    const unsigned page = mid_range_target.table_page_words;
    const unsigned reach = baseline_target.call_reach_words;
    struct Limit {
        const char* pattern;
        unsigned words;
    } limits[] = {{"cross a (\\d+)-word page", page}, {"first (\\d+) words", reach}};
    for (const Document& document : documents()) {
        for (const Limit& limit : limits) {
            std::regex pattern(limit.pattern);
            for (std::sregex_iterator it(document.text.begin(), document.text.end(), pattern), end;
                 it != end; ++it)
                EXPECT_EQ(std::stoul((*it)[1].str()), limit.words)
                    << document.name << ": " << it->str();
        }
    }
    // The README's copy of the retlw table's guard, and its words.
    const std::string readme = plain_text(readme_document);
    char reach_bit[16];
    std::snprintf(reach_bit, sizeof reach_bit, "0x%X", reach);
    EXPECT_NE(readme.find("if msk144_symbols & " + std::string(reach_bit)), std::string::npos);
    EXPECT_NE(readme.find("cross a " + std::to_string(page) + "-word page"), std::string::npos);
    EXPECT_NE(readme.find("first " + std::to_string(reach) + " words"), std::string::npos);
}

}  // namespace
