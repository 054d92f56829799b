/*
 * Checks option parsing through read_options and output_file, without touching any file. One table
 * holds tails that are accepted, with each resulting field, and another holds tails that are
 * refused, with the full fault text. The names of the files written by default are checked between
 * them.
 */
#include "options.h"

#include <gtest/gtest.h>

namespace {

// A tail and what it must give. There is no fault column, since these rows all expect an empty
// one.
struct OptionCase {
    const char* tail;
    SymbolFormat format;
    const char* output;
    const char* message_tail;
};

// The rows cover both ways of giving a value, either order of the options, quoted values and the
// point where the message starts. "--formats" and "--FORMAT" begin the message because a word must
// equal an option's name exactly, case included.
TEST(ReadOptions, OptionsBeforeTheMessageChooseTheFormatAndTheFile)
{
    const OptionCase cases[] = {
        {"", SymbolFormat::de, "", ""},
        {"CQ K1ABC FN42", SymbolFormat::de, "", "CQ K1ABC FN42"},
        {"--format retlw CQ K1ABC", SymbolFormat::retlw, "", "CQ K1ABC"},
        {"--format=c --output=fw/SYMS.H  cq  dx", SymbolFormat::c, "fw/SYMS.H", "cq  dx"},
        {"--output ../x.inc --format xc8-eeprom", SymbolFormat::xc8_eeprom, "../x.inc", ""},
        {"--format de", SymbolFormat::de, "", ""},
        {"--output \"My Dir\\X.INC\" TNX", SymbolFormat::de, "My Dir\\X.INC", "TNX"},
        {"--output=\"a b\"", SymbolFormat::de, "a b", ""},
        // After the first word that is none of them, all is the message.
        {"CQ --format c", SymbolFormat::de, "", "CQ --format c"},
        {"-- --format c", SymbolFormat::de, "", "-- --format c"},
        {"--format c -- -h", SymbolFormat::c, "", "-- -h"},
        {"--formats c", SymbolFormat::de, "", "--formats c"},
        {"--FORMAT c", SymbolFormat::de, "", "--FORMAT c"},
    };
    // The tail is printed with a failure, to tell which row it was.
    for (const OptionCase& c : cases) {
        Options options = read_options(c.tail);
        EXPECT_EQ(options.fault, "") << c.tail;
        EXPECT_EQ(options.format, c.format) << c.tail;
        EXPECT_EQ(options.output, c.output) << c.tail;
        EXPECT_EQ(options.message_tail, c.message_tail) << c.tail;
    }
}

// An empty tail leaves the format at de, so its file name is the default one. In the last row the
// name given wins over the name that belongs to the format c.
TEST(ReadOptions, TheFileIsTheFormatsOwnUnlessOneIsNamed)
{
    EXPECT_EQ(output_file(read_options("")), "MSK144SYMBS.INC");
    EXPECT_EQ(output_file(read_options("--format retlw")), "MSK144TBL.INC");
    EXPECT_EQ(output_file(read_options("--format c")), "MSK144SYMBS.H");
    EXPECT_EQ(output_file(read_options("--format xc8-eeprom")), "MSK144EEPROM.H");
    EXPECT_EQ(output_file(read_options("--format c --output b.h")), "b.h");
}

// Values can be missing, unknown, badly quoted, repeated or unfit as file names. The tab in "a\tb"
// reaches the name check because only a blank ends an unquoted value.
TEST(ReadOptions, AnOptionThatCannotBeUsedIsRefusedWithItsReason)
{
    // Each pair is a tail and its whole fault text. The list of formats in it follows the order of
    // symbol_formats, so a new or moved format changes these texts.
    const std::pair<const char*, const char*> cases[] = {
        {"--format", "--format needs a format: de, retlw, c or xc8-eeprom"},
        {"--format= CQ", "--format needs a format: de, retlw, c or xc8-eeprom"},
        {"--format asm CQ", "--format asm: the format is one of de, retlw, c or xc8-eeprom"},
        {"--format C", "--format C: the format is one of de, retlw, c or xc8-eeprom"},
        {"--output", "--output needs a file name"},
        {"--output \"\" CQ", "--output needs a file name"},
        {"--output \"a b CQ", "--output: a value in double quotes needs its closing quote, "
                              "then a blank"},
        {"--output \"a\"b CQ", "--output: a value in double quotes needs its closing quote, "
                               "then a blank"},
        {"--format c --format retlw", "--format is given twice"},
        {"--output a --output b", "--output is given twice"},
        {"--output dir/ CQ", "--output dir/: it names a directory, not a file"},
        {"--output .. CQ", "--output ..: it names a directory, not a file"},
        {"--output a\\. CQ", "--output a\\.: it names a directory, not a file"},
        {"--output msk144temp.txt", "--output msk144temp.txt: that is the encoder's listing, "
                                    "which the run deletes"},
        {"--output sub/MSK144TEMP.TXT", "--output sub/MSK144TEMP.TXT: that is the encoder's "
                                        "listing, which the run deletes"},
        {"--output a?b", "--output a?b: a file name cannot hold control characters, '?', '*' "
                         "or '\"'"},
        {"--output *.inc", "--output *.inc: a file name cannot hold control characters, '?', "
                           "'*' or '\"'"},
        {"--output a\tb", "--output a\tb: a file name cannot hold control characters, '?', '*' "
                          "or '\"'"},
    };
    // Only the fault is compared: the other fields may be partly filled when reading stops early.
    for (const auto& [tail, fault] : cases)
        EXPECT_EQ(read_options(tail).fault, fault) << tail;
}

}  // namespace
