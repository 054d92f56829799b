#include "command_line.h"

#include <gtest/gtest.h>

#include "formats/formats.h"
#include "version.h"
#include "tests/support/scripted_machine.h"

namespace {

// A Windows command tail, which the program splits itself.
CommandArguments windows_tail(const std::string& tail)
{
    CommandArguments arguments;
    arguments.tail = tail;
    return arguments;
}

// The shell's words; the tail is them joined by blanks.
CommandArguments shell_words(const std::vector<std::string>& words)
{
    CommandArguments arguments;
    arguments.split_by_shell = true;
    arguments.words = words;
    for (std::size_t i = 0; i < words.size(); ++i)
        arguments.tail += (i > 0 ? " " : "") + words[i];
    return arguments;
}

// The words that a shell makes of a line without quotes: split at each blank,
// so that joined again they are the line.
CommandArguments shell_line(const std::string& line)
{
    std::vector<std::string> words;
    if (!line.empty()) {
        std::size_t at = 0;
        for (std::size_t blank; (blank = line.find(' ', at)) != std::string::npos;
             at = blank + 1)
            words.push_back(line.substr(at, blank - at));
        words.push_back(line.substr(at));
    }
    return shell_words(words);
}

// The command line as the program reads it, the system's words made text as
// the system makes them.
Command command_of(const CommandArguments& arguments)
{
    ScriptedMachine machine;
    return read_command(arguments, machine);
}

Command on(bool posix, const std::string& line)
{
    return command_of(posix ? shell_line(line) : windows_tail(line));
}

TEST(CommandLine, AKnownOptionAloneIsAnswered)
{
    for (bool posix : {true, false}) {
        for (const char* tail : {"-h", "--help", "/?"}) {
            Command command = on(posix, tail);
            EXPECT_EQ(command.action, CommandAction::answer) << tail;
            EXPECT_NE(command.text.find("Usage: sympacker"), std::string::npos) << tail;
            EXPECT_NE(command.text.find("SYMPACKER_ENCODER"), std::string::npos) << tail;
            EXPECT_NE(command.text.find("sympacker --read [FILE]"), std::string::npos) << tail;
            EXPECT_NE(command.text.find(sympacker_version), std::string::npos) << tail;
        }
        Command version = on(posix, "--version");
        EXPECT_EQ(version.action, CommandAction::answer);
        EXPECT_EQ(version.text, std::string("sympacker ") + sympacker_version + "\n");
    }
}

TEST(CommandLine, WhatLooksLikeAnOptionAndIsNoneIsRefusedOnPosix)
{
    // Mistyped options, and known ones with words after them.
    for (const char* tail : {"--verison", "-x", "--foo", "-V", "-H", "--HELP", "-v", "--help foo",
                             "-h x", "--version 2", "--x y z", "-help", "--readme", "--FORMAT c",
                             "--help ", "--outputs x.inc", "--formats c", "--format-c",
                             "--outputx=y"}) {
        Command command = on(true, tail);
        EXPECT_EQ(command.action, CommandAction::refuse) << tail;
        EXPECT_NE(command.text.find("Usage: sympacker"), std::string::npos) << tail;
        EXPECT_NE(command.text.find("sympacker -- " + std::string(tail)), std::string::npos)
            << tail;
        // Windows keeps taking such tails as the message.
        Command windows = on(false, tail);
        EXPECT_EQ(windows.action, CommandAction::run) << tail;
        EXPECT_EQ(windows.message, tail);
    }
    // One word of the shell's with a blank in it is one word.
    Command command = command_of(shell_words({"--help me"}));
    EXPECT_EQ(command.action, CommandAction::refuse);
    EXPECT_NE(command.text.find("unknown option --help me\n"), std::string::npos) << command.text;
}

TEST(CommandLine, AnOptionsValueMayFollowItsEqualsSign)
{
    for (bool posix : {true, false})
        for (const char* tail : {"--format=c CQ", "--output=b.h", "--format c --output=x.inc DX"}) {
            Command command = on(posix, tail);
            EXPECT_EQ(command.action, CommandAction::run) << tail;
            EXPECT_EQ(command.reason, "") << tail;
        }
}

TEST(CommandLine, NumbersSignsAndTheSeparatorStayMessages)
{
    struct Case {
        const char* tail;
        const char* message;
    };
    const Case cases[] = {
        {"", ""}, {"-12", "-12"}, {"-056803E", "-056803E"}, {"+5 K1ABC", "+5 K1ABC"},
        {"-", "-"}, {"--", "--"}, {"-- -h", "-h"}, {"--  --help", " --help"}, {"-- ", ""},
        {"-/", "-/"}, {"cq -x", "cq -x"}, {"cq -- dx", "cq -- dx"}, {" -h", " -h"},
        {"help", "help"}, {"--9", "--9"},
    };
    for (bool posix : {true, false})
        for (const Case& c : cases) {
            Command command = on(posix, c.tail);
            EXPECT_EQ(command.action, CommandAction::run) << '"' << c.tail << '"';
            EXPECT_EQ(command.message, c.message) << '"' << c.tail << '"';
        }
}

TEST(CommandLine, ReadTakesTheOptionAloneOrWithAFileName)
{
    struct Case {
        const char* tail;
        const char* file;  // null: no read
    };
    const Case cases[] = {
        {"--read", "MSK144SYMBS.INC"},
        {"--read  ", "MSK144SYMBS.INC"},
        {"--read beacon.hex", "beacon.hex"},
        {"--read my beacon.inc ", "my beacon.inc"},
        {"--read \"my beacon.inc\"", "my beacon.inc"},
        {"--reader", nullptr},
        {"-- --read", nullptr},
        {"x --read", nullptr},
        {"--READ", nullptr},
    };
    for (bool posix : {true, false})
        for (const Case& c : cases) {
            Command command = on(posix, c.tail);
            EXPECT_EQ(command.action == CommandAction::read_back, c.file != nullptr) << c.tail;
            if (c.file) {
                EXPECT_EQ(command.read_file, c.file) << c.tail;
            }
        }
    EXPECT_EQ(command_of(shell_words({"--read", "my beacon.inc"})).read_file, "my beacon.inc");
}

struct OptionCase {
    const char* tail;
    SymbolFormat format;
    const char* output;
    const char* message;
};

TEST(CommandLine, OptionsBeforeTheMessageChooseTheFormatAndTheFile)
{
    const OptionCase both[] = {
        {"", SymbolFormat::de, "", ""},
        {"CQ K1ABC FN42", SymbolFormat::de, "", "CQ K1ABC FN42"},
        {"--format retlw CQ K1ABC", SymbolFormat::retlw, "", "CQ K1ABC"},
        {"--format=c --output=fw/SYMS.H  cq  dx", SymbolFormat::c, "fw/SYMS.H", "cq  dx"},
        {"--output ../x.inc --format xc8-eeprom", SymbolFormat::xc8_eeprom, "../x.inc", ""},
        {"--format de", SymbolFormat::de, "", ""},
        // After the first word that is none of them, all is the message.
        {"CQ --format c", SymbolFormat::de, "", "CQ --format c"},
        {"-- --format c", SymbolFormat::de, "", "--format c"},
        {"--format c -- -h", SymbolFormat::c, "", "-h"},
        {"--format c --help", SymbolFormat::c, "", "--help"},
    };
    for (bool posix : {true, false})
        for (const OptionCase& c : both) {
            Command command = on(posix, c.tail);
            EXPECT_EQ(command.action, CommandAction::run) << c.tail;
            EXPECT_EQ(command.reason, "") << c.tail;
            EXPECT_EQ(command.format, c.format) << c.tail;
            EXPECT_EQ(command.output, c.output) << c.tail;
            EXPECT_EQ(command.message, c.message) << c.tail;
        }
    // A Windows tail: a value with blanks in double quotes, and words that
    // only look like options.
    const OptionCase windows[] = {
        {"--output \"My Dir\\X.INC\" TNX", SymbolFormat::de, "My Dir\\X.INC", "TNX"},
        {"--output=\"a b\"", SymbolFormat::de, "a b", ""},
        {"--formats c", SymbolFormat::de, "", "--formats c"},
        {"--FORMAT c", SymbolFormat::de, "", "--FORMAT c"},
    };
    for (const OptionCase& c : windows) {
        Command command = on(false, c.tail);
        EXPECT_EQ(command.reason, "") << c.tail;
        EXPECT_EQ(command.format, c.format) << c.tail;
        EXPECT_EQ(command.output, c.output) << c.tail;
        EXPECT_EQ(command.message, c.message) << c.tail;
    }
}

TEST(CommandLine, OnPosixAValueIsOneArgumentAsTheShellSplitIt)
{
    Command spaced = command_of(shell_words({"--output", "my beacon.h", "CQ", "K1ABC"}));
    EXPECT_EQ(spaced.reason, "");
    EXPECT_EQ(spaced.output, "my beacon.h");
    EXPECT_EQ(spaced.message, "CQ K1ABC");
    EXPECT_EQ(output_file(spaced), "my beacon.h");

    Command joined = command_of(shell_words({"--output=my beacon.h", "--format", "c", "cq  dx"}));
    EXPECT_EQ(joined.reason, "");
    EXPECT_EQ(joined.output, "my beacon.h");
    EXPECT_EQ(joined.format, SymbolFormat::c);
    EXPECT_EQ(joined.message, "cq  dx");

    // The shell took the quotes away; a second pair around the value goes
    // too, as it always did, and a quote of another kind is refused.
    EXPECT_EQ(command_of(shell_words({"--output", "\"my x.h\"", "CQ"})).output, "my x.h");
    EXPECT_EQ(command_of(shell_words({"--output=\"my x.h\""})).output, "my x.h");
    EXPECT_EQ(command_of(shell_words({"--output", "\"a"})).reason,
              "--output \"a: a file name cannot hold control characters, '?', '*' or '\"'");
    EXPECT_EQ(command_of(shell_words({"--output", ""})).reason, "--output needs a file name");
}

#ifndef _WIN32
// The shell's words are the system's bytes: a file name goes on as the
// user wrote it, whatever its characters, and only the message becomes
// code-page text (a character it lacks, one of its undefined bytes).
TEST(CommandLine, OnPosixFileNamesAreTheShellsBytesAndOnlyTheMessageIsCodePageText)
{
    const char* const names[] = {"\u03A9_beacon.h", "\u041F/\u65E5\u672C.inc", "\U0001F4E1.inc",
                                 "\xFF.inc", "caf\xC3\xA9.inc"};
    for (const char* name : names) {
        Command run = command_of(shell_words({"--output", name, "caf\xC3\xA9", "\u03A9"}));
        EXPECT_EQ(run.reason, "") << name;
        EXPECT_EQ(run.output, name);
        EXPECT_EQ(run.message, "caf\xE9 \x8D");
        Command read = command_of(shell_words({"--read", name}));
        EXPECT_EQ(read.action, CommandAction::read_back);
        EXPECT_EQ(read.read_file, name);
    }
    // A refusal shows what was typed in its characters, a control as '?'.
    Command refused = command_of(shell_words({"--output", "\u03A9*\u009B", "CQ"}));
    EXPECT_EQ(refused.action, CommandAction::refuse);
    EXPECT_EQ(refused.text.find("sympacker: --output \u03A9*?: a file name cannot hold"), 0u)
        << refused.text;
    EXPECT_NE(refused.text.find("sympacker -- --output \u03A9*? CQ\n"), std::string::npos)
        << refused.text;
}
#endif

TEST(CommandLine, TheFileIsTheFormatsOwnUnlessOneIsNamed)
{
    for (bool posix : {true, false}) {
        EXPECT_EQ(output_file(on(posix, "")), "MSK144SYMBS.INC");
        EXPECT_EQ(output_file(on(posix, "--format retlw")), "MSK144TBL.INC");
        EXPECT_EQ(output_file(on(posix, "--format c")), "MSK144SYMBS.H");
        EXPECT_EQ(output_file(on(posix, "--format xc8-eeprom")), "MSK144EEPROM.H");
        EXPECT_EQ(output_file(on(posix, "--format c --output b.h")), "b.h");
        EXPECT_EQ(output_file(on(posix, "--format wav")), "MSK144.WAV");
    }
}

TEST(CommandLine, TheSoundsValuesShapeItsSignal)
{
    for (bool posix : {true, false}) {
        Command command = on(posix, "--centre 1650 --format wav --period=30 --ppm -2000 CQ K1ABC");
        EXPECT_EQ(command.reason, "");
        EXPECT_EQ(command.format, SymbolFormat::wav);
        EXPECT_EQ(command.signal.centre_hz, 1650);
        EXPECT_EQ(command.signal.period_s, 30);
        EXPECT_EQ(command.signal.rate_error_ppm, -2000);
        EXPECT_EQ(command.message, "CQ K1ABC");
        Command plain = on(posix, "--format wav CQ");
        EXPECT_EQ(plain.signal.centre_hz, 1500);
        EXPECT_EQ(plain.signal.period_s, 15);
        EXPECT_EQ(plain.signal.rate_error_ppm, 0);
    }
}

TEST(CommandLine, AnOptionThatCannotBeUsedIsRefusedWithItsReason)
{
    const std::pair<const char*, const char*> both[] = {
        {"--format", "--format needs a format: de, retlw, c, xc8-eeprom or wav"},
        {"--format= CQ", "--format needs a format: de, retlw, c, xc8-eeprom or wav"},
        {"--format asm CQ", "--format asm: the format is one of de, retlw, c, xc8-eeprom or wav"},
        {"--format C", "--format C: the format is one of de, retlw, c, xc8-eeprom or wav"},
        {"--output", "--output needs a file name"},
        {"--format c --format retlw", "--format is given twice"},
        {"--output a --output b", "--output is given twice"},
        {"--output dir/ CQ", "--output dir/: it names a directory, not a file"},
        {"--output .. CQ", "--output ..: it names a directory, not a file"},
        {"--output a\\. CQ", "--output a\\.: it names a directory, not a file"},
        {"--output msk144temp.txt", "--output msk144temp.txt: that is the encoder's listing, "
                                    "which the run deletes"},
        {"--output sub/MSK144TEMP.TXT", "--output sub/MSK144TEMP.TXT: that is the encoder's "
                                        "listing, which the run deletes"},
        {"--output Msk144Temp.Err", "--output Msk144Temp.Err: that is the encoder's error "
                                    "output, which the run deletes"},
        {"--output a?b", "--output a?b: a file name cannot hold control characters, '?', '*' "
                         "or '\"'"},
        {"--output *.inc", "--output *.inc: a file name cannot hold control characters, '?', "
                           "'*' or '\"'"},
        {"--output a\tb", "--output a\tb: a file name cannot hold control characters, '?', '*' "
                          "or '\"'"},
        {"--output a\x7f", "--output a\x7f: a file name cannot hold control characters, '?', '*' "
                           "or '\"'"},
        {"--centre 1600 CQ", "--centre is for --format wav alone"},
        {"--format wav --centre 1.5k CQ", "--centre 1.5k: a number is needed"},
        {"--format wav --centre 5000 CQ",
         "--centre 5000: the centre frequency must be from 600 to 4000 Hz"},
        {"--format wav --period 0.5 CQ", "--period 0.5: the period must be from 1 to 120 seconds"},
        {"--format wav --ppm 30000 CQ",
         "--ppm 30000: the symbol rate error must be within 20000 ppm either way"},
        {"--format wav --ppm nan CQ", "--ppm nan: a number is needed"},
    };
    for (bool posix : {true, false}) {
        for (const auto& [tail, fault] : both) {
            Command command = on(posix, tail);
            EXPECT_EQ(command.reason, fault) << tail;
            // Refused with the usage on POSIX; on Windows the run shows why.
            EXPECT_EQ(command.action, posix ? CommandAction::refuse : CommandAction::run) << tail;
            if (posix) {
                EXPECT_EQ(command.text.find("sympacker: "), 0u) << command.text;
                EXPECT_EQ(command.text.find_first_of("\t\x7f"), std::string::npos) << tail;
            }
        }
    }
    const std::pair<const char*, const char*> windows[] = {
        {"--output \"\" CQ", "--output needs a file name"},
        {"--output \"a b CQ", "--output: a value in double quotes needs its closing quote, "
                              "then a blank"},
        {"--output \"a\"b CQ", "--output: a value in double quotes needs its closing quote, "
                               "then a blank"},
    };
    for (const auto& [tail, fault] : windows)
        EXPECT_EQ(on(false, tail).reason, fault) << tail;
}

TEST(CommandLineAnswer, HelpNamesEveryFormatWithItsFile)
{
    std::string help = on(true, "--help").text;
    EXPECT_NE(help.find("--output FILE"), std::string::npos);
    for (const FormatEntry& entry : symbol_formats) {
        std::size_t row = help.find("\n    " + std::string(entry.name) + " ");
        ASSERT_NE(row, std::string::npos) << entry.name;
        std::string text = help.substr(row + 1, help.find('\n', row + 1) - row - 1);
        EXPECT_NE(text.find(entry.file_name), std::string::npos) << text;
        EXPECT_NE(text.find(entry.what), std::string::npos) << text;
        EXPECT_LE(text.size(), 79u) << text;
    }
}

}  // namespace
