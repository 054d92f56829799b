#include "run.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "encoder.h"
#include "formats/formats.h"
#include "listing.h"
#include "message.h"
#include "usage.h"
#include "msk144/msk144.h"
#include "tests/support/case_names.h"
#include "tests/support/scripted_machine.h"

namespace {

const std::string banner = "Generate MSK144 PIC include file from  message";
const std::string calls = "Calls MSK144CODE.EXE";
const std::string any_key = "Any key to exit ...";

// A listing in msk144code's layout: the message line under the column
// titles, then the symbols in two lines of 72.
std::string listing_for(const std::string& message, const std::string& decoded,
                        const std::string& type, const std::string& symbols, bool changed = false)
{
    auto padded = [](std::string text, std::size_t width) {
        text.resize(std::max(text.size(), width), ' ');
        return text;
    };
    return "    Message                               Decoded                             Err "
           "i3.n3\n" +
           std::string(100, '-') + "\n 1. " + padded(message, 38) + padded(decoded, 36) +
           (changed ? "  *  " : "     ") + type + "\n\nChannel symbols\n" + symbols.substr(0, 72) +
           "\n" + symbols.substr(72) + "\n";
}

// The built-in encoder's symbols for the message, as a listing prints them.
std::string builtin_symbols(const std::string& message)
{
    return msk144_symbol_text(msk144_encode(message).symbols);
}

// A machine with msk144code on the PATH that sends the message as given.
ScriptedMachine with_encoder(const std::string& message, const std::string& type)
{
    ScriptedMachine machine;
    machine.encoder = "/usr/bin/msk144code";
    machine.listing = listing_for(message, message, type, builtin_symbols(message));
    return machine;
}

Command message_command(const std::string& message)
{
    Command command;
    command.message = message;
    return command;
}

TEST(Run, SendsTheMessageWithTheOutsideEncoderAndShowsTheIncludeFileAsWritten)
{
    const std::string message = "CQ KA1ABC FN42";
    ScriptedMachine machine = with_encoder(message, "1.  Standard msg");
    EXPECT_EQ(run(message_command("cq ka1abc fn42"), machine), exit_success);

    std::vector<std::string> lines = include_lines(message, msk144_encode(message).symbols);
    std::vector<std::string> screen = {"", "", banner, calls, "", ""};
    screen.insert(screen.end(), lines.begin(), lines.end());
    // A message from the command line is a script's: no key is waited for.
    screen.insert(screen.end(), {"", "Symbols stored in MSK144SYMBS.INC", ""});
    EXPECT_EQ(machine.texts(), screen);
    EXPECT_EQ(machine.rows[2].colour, con_light_cyan);
    EXPECT_EQ(machine.rows[3].colour, con_dark_yellow);
    EXPECT_EQ(machine.row_with("Symbols stored in")->colour, con_dark_cyan);

    EXPECT_EQ(machine.encoder_arguments, std::vector<std::string>{message});
    // The include file alone is left: the listing is gone.
    ASSERT_EQ(machine.files.size(), 1u);
    EXPECT_EQ(machine.files[include_file_name], include_bytes(lines));
    EXPECT_FALSE(machine.key_waited);
}

TEST(Run, APromptedLineIsTheMessageAndAnEmptyOneTheDefault)
{
    for (const char* typed : {"tnx 73 gl", ""}) {
        std::string message = *typed ? "TNX 73 GL" : default_message;
        ScriptedMachine machine = with_encoder(message, "0.0 Free text");
        machine.typed = {typed};
        EXPECT_EQ(run(Command{}, machine), exit_success) << typed;
        std::vector<std::string> rows = machine.texts();
        ASSERT_GT(rows.size(), 8u);
        EXPECT_EQ(rows[5], message_prompt + typed);
        // The default is shown on a row of its own, as though typed.
        std::size_t next = 6;
        if (!*typed) {
            EXPECT_EQ(rows[next++], default_message);
        }
        EXPECT_EQ(rows[next + 1], include_header_text + message) << typed;
        EXPECT_EQ(machine.encoder_arguments, std::vector<std::string>{message});
        // Someone typed it: the run ends with a key.
        EXPECT_EQ(rows[rows.size() - 2], any_key);
        EXPECT_TRUE(machine.key_waited);
    }
    // A line piped in is a script's.
    ScriptedMachine piped = with_encoder("TNX 73 GL", "0.0 Free text");
    piped.typed = {"tnx 73 gl"};
    piped.keyboard = false;
    EXPECT_EQ(run(Command{}, piped), exit_success);
    EXPECT_EQ(piped.row_with(any_key), nullptr);
    EXPECT_FALSE(piped.key_waited);
}

// The message a command line gives, as the include file's header and the
// encoder's argument hold it, on each system.
struct IntakeCase {
    const char* name;
    SystemFamily system;
    std::string given, header, argument;
    std::string shown = header;  // the header's row on the screen, when it is not the file's
};

void PrintTo(const IntakeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Intake : public testing::TestWithParam<IntakeCase> {};

TEST_P(Intake, UpperCasesCutsAndCleansTheMessageForTheHeaderAndTheEncoder)
{
    const IntakeCase& c = GetParam();
    ScriptedMachine machine = with_encoder("CQ K1ABC FN42", "1.  Standard msg");
    machine.system = c.system;
    if (c.given.empty())
        machine.typed = {""};  // Enter alone at the prompt
    EXPECT_EQ(run(message_command(c.given), machine), exit_success);
    EXPECT_EQ(machine.encoder_arguments, std::vector<std::string>{c.argument});
    const std::string& include = machine.files[include_file_name];
    EXPECT_EQ(include.substr(0, include.find("\r\n")), include_header_text + c.header);
    const ScriptedMachine::Row* row = machine.row_with(include_header_text);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text, include_header_text + c.shown);
}

const SystemFamily posix = SystemFamily::posix, windows = SystemFamily::windows;

INSTANTIATE_TEST_SUITE_P(
    Messages, Intake,
    testing::Values(
        IntakeCase{"lower_case_on_posix", posix, "cq k1abc fn42", "CQ K1ABC FN42", "CQ K1ABC FN42"},
        IntakeCase{"lower_case_on_windows", windows, "tnx 73 gl", "TNX 73 GL", "TNX 73 GL"},
        IntakeCase{"nothing_is_the_default", posix, "", "MSK144 TEST  ", "MSK144 TEST  "},
        IntakeCase{"cut_to_what_the_encoder_reads", posix,
                   "<pa3xyz/p> <dl1abc> 570012 jo62qm    extra",
                   "<PA3XYZ/P> <DL1ABC> 570012 JO62QM    ", "<PA3XYZ/P> <DL1ABC> 570012 JO62QM    "},
        IntakeCase{"blanks_kept_as_given", windows, "  a  b  ", "  A  B  ", "  A  B  "},
        IntakeCase{"quotes_and_percent_signs_only_in_the_header", posix, "hello \"50%\"",
                   "HELLO \"50%\"", "HELLO 50"},
        IntakeCase{"control_codes_blanks_everywhere_on_posix", posix, "cq\x1a\tk1abc\x7f",
                   "CQ  K1ABC ", "CQ  K1ABC "},
        IntakeCase{"control_codes_kept_in_the_header_on_windows", windows, "cq\x1a\tk1abc\x7f",
                   "CQ\x1a\tK1ABC\x7f", "CQ  K1ABC "},
        // The file's line ends are its own: the header's comment goes on.
        IntakeCase{"line_ends_blanks_in_the_header_on_windows", windows, "a\r\nb", "A  B", "A  B",
                   "A\r\nB"},
        IntakeCase{"outside_ascii_one_blank_each_on_posix", posix, "caf\xe9 \x81\x80x",
                   "CAF    X", "CAF    X"},
        IntakeCase{"the_code_pages_own_capitals_on_windows", windows, "caf\xe9 \x81\x80x",
                   "CAF\xe9 \x9a\x80X", "CAF\xe9 \x9a\x80X"}),
    NamedByTheRow());

TEST(Run, BreaksALongRowBetweenWordsToTheScreensWidth)
{
    ScriptedMachine machine = with_encoder("HELLO WORLD", "0.0 Free text");
    machine.screen_width = 40;
    machine.listing = listing_for("HELLO@WORLD", "HELLO WORLD", "0.0 Free text",
                                  builtin_symbols("HELLO@WORLD"), true);
    EXPECT_EQ(run(message_command("HELLO@WORLD"), machine), exit_success);
    const ScriptedMachine::Row* first = machine.row_with("Will be sent as");
    ASSERT_NE(first, nullptr);
    std::vector<std::string> rows = machine.texts();
    std::size_t at = static_cast<std::size_t>(first - machine.rows.data());
    // Each row a cell narrower than the screen.
    EXPECT_EQ(std::vector<std::string>(rows.begin() + at, rows.begin() + at + 4),
              (std::vector<std::string>{"Will be sent as \"HELLO WORLD\"",
                                        "(characters the encoder cannot send", "became blanks)",
                                        include_header_text + "HELLO@WORLD"}));
    EXPECT_EQ(machine.rows[at + 1].colour, con_dark_yellow);
}

// A run's case: what the machine is, the command line's message, and what
// the user must see.
struct ScreenCase {
    const char* name;
    std::function<void(ScriptedMachine&, Command&)> set_up;
    int exit_code;
    // Rows that must be on the screen, each with its colour.
    std::vector<std::pair<std::string, int>> rows;
    bool include_written;
};

void PrintTo(const ScreenCase& c, std::ostream* os)
{
    *os << c.name;
}

class Screens : public testing::TestWithParam<ScreenCase> {};

TEST_P(Screens, TellTheUserWhatHappenedAndWhy)
{
    const ScreenCase& c = GetParam();
    ScriptedMachine machine = with_encoder("CQ K1ABC FN42", "1.  Standard msg");
    Command command = message_command("CQ K1ABC FN42");
    c.set_up(machine, command);
    EXPECT_EQ(run(command, machine), c.exit_code);
    for (const auto& [text, colour] : c.rows) {
        const ScriptedMachine::Row* row = machine.row_with(text);
        ASSERT_NE(row, nullptr) << "no row \"" << text << "\"";
        EXPECT_EQ(row->text, text);
        EXPECT_EQ(row->colour, colour) << text;
    }
    EXPECT_EQ(machine.files.count(output_file(command)) == 1, c.include_written);
    // An interruption ends the process there and then, with nothing more said.
    EXPECT_EQ(machine.interrupted, c.rows.size() == 1 && c.rows[0].first == "Interrupted");
    if (machine.interrupted) {
        EXPECT_EQ(machine.texts().back(), "");
        EXPECT_EQ(machine.texts()[machine.texts().size() - 2], "Interrupted");
    }
    // Only an include file may be left behind, and only a listing that is
    // refused stays for the user to see, with the encoder's error output.
    for (const auto& [name, bytes] : machine.files)
        EXPECT_TRUE(name == output_file(command) || name == listing_file_name ||
                    (name == error_output_file_name && machine.files.count(listing_file_name)))
            << name;
}

const int red = con_light_red, grey = con_light_grey, yellow = con_dark_yellow,
          cyan = con_dark_cyan;

// An encoder's runtime that stops it, as gfortran's does.
const std::string runtime_stop = "At line 12 of file encode.f90\n"
                                 "Fortran runtime error: End of file\n"
                                 "\n"
                                 "Error termination. Backtrace:\n"
                                 "#0  0x7f0e442218c2 in ???\n"
                                 "#1  0x7f0e442223b9 in ???\n";

TEST(Run, TheEncodersErrorOutputNeverReachesTheScreenAndIsKeptOnlyWithARefusedListing)
{
    for (bool refused : {true, false}) {
        ScriptedMachine machine = with_encoder("CQ K1ABC FN42", "1.  Standard msg");
        if (refused)
            machine.listing = machine.listing.substr(0, machine.listing.find("Channel symbols"));
        machine.error_output = runtime_stop;
        EXPECT_EQ(run(message_command("CQ K1ABC FN42"), machine),
                  refused ? exit_failure : exit_success);
        for (const std::string& row : machine.texts())
            for (const char* said : {"At line", "Backtrace", "#0", "#1", "???"})
                EXPECT_EQ(row.find(said), std::string::npos) << row;
        EXPECT_EQ(machine.files.count(listing_file_name), refused ? 1u : 0u);
        if (refused) {
            EXPECT_EQ(machine.files[error_output_file_name], runtime_stop);
        } else {
            EXPECT_EQ(machine.files.count(error_output_file_name), 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Screens,
    testing::Values(
        ScreenCase{"built_in_where_no_encoder_is_found",
                   [](ScriptedMachine& m, Command&) { m.encoder.clear(); },
                   exit_success,
                   {{"MSK144CODE.EXE is not present: the built-in encoder is used", yellow},
                    {"Symbols stored in MSK144SYMBS.INC", cyan}},
                   true},
        ScreenCase{
            "built_in_when_asked_for",
            [](ScriptedMachine& m, Command&) { m.variables["SYMPACKER_ENCODER"] = "builtin"; },
            exit_success,
            {{"SYMPACKER_ENCODER is builtin: the built-in encoder is used", yellow}},
            true},
        ScreenCase{
            "an_encoder_choice_that_is_none",
            [](ScriptedMachine& m, Command&) { m.variables["SYMPACKER_ENCODER"] = "fast"; },
            exit_failure,
            {{"SYMPACKER_ENCODER is \"fast\"; it must be builtin, outside, or not set", red}},
            false},
        ScreenCase{
            "the_outside_encoder_asked_for_and_missing_on_posix",
            [](ScriptedMachine& m, Command&) {
                m.encoder.clear();
                m.variables["SYMPACKER_ENCODER"] = "outside";
            },
            exit_failure,
            {{"msk144code was found neither in this directory nor on the PATH", red},
             {"Install wsjtx, or use the built-in encoder: SYMPACKER_ENCODER=builtin", grey}},
            false},
        ScreenCase{"the_outside_encoder_asked_for_and_missing_on_windows",
                   [](ScriptedMachine& m, Command&) {
                       m.encoder.clear();
                       m.system = SystemFamily::windows;
                       m.variables["SYMPACKER_ENCODER"] = "outside";
                   },
                   exit_failure,
                   {{"MSK144CODE.EXE is not present.  Ensure this is in the same directory as "
                     "SYMPACKER",
                     red},
                    {"Visit the WSJT Website for full download", grey}},
                   false},
        ScreenCase{"an_encoder_that_is_not_run",
                   [](ScriptedMachine& m, Command&) {
                       m.encoder_refusal = "./msk144code can be changed by other users";
                   },
                   exit_failure,
                   {{"./msk144code can be changed by other users", red},
                    {"Move it away, or set SYMPACKER_ENCODER=builtin; nothing was written", grey}},
                   false},
        ScreenCase{"a_command_line_that_cannot_be_used",
                   [](ScriptedMachine&, Command& c) {
                       c.reason = "--format asm: the format is one of de, retlw, c or xc8-eeprom";
                   },
                   exit_usage,
                   {{"--format asm: the format is one of de, retlw, c or xc8-eeprom", red},
                    {"Nothing was written", grey},
                    {usage_line(), grey}},
                   false},
        ScreenCase{"a_refused_option_shows_its_control_characters_as_question_marks",
                   [](ScriptedMachine&, Command& c) {
                       c.reason = "--output \x1b[2JX\x7f: a file name cannot hold control characters";
                   },
                   exit_usage,
                   {{"--output ?[2JX?: a file name cannot hold control characters", red},
                    {"Nothing was written", grey},
                    {usage_line(), grey}},
                   false},
        ScreenCase{"no_line_at_the_prompt",
                   [](ScriptedMachine&, Command& c) { c.message.clear(); },
                   exit_failure,
                   {{"No message was given: the input ended before any character", red},
                    {"Nothing was written", grey}},
                   false},
        ScreenCase{
            "standard_input_that_cannot_be_read",
            [](ScriptedMachine& m, Command& c) {
                c.message.clear();
                m.input_reason = "Input/output error";
            },
            exit_failure,
            {{"The message cannot be read from standard input", red}, {"Input/output error", grey}},
            false},
        ScreenCase{"an_encoder_that_cannot_be_started",
                   [](ScriptedMachine& m, Command&) {
                       m.encoder_outcome = RunOutcome::not_started;
                       m.encoder_reason = "Permission denied";
                   },
                   exit_failure,
                   {{"The encoder /usr/bin/msk144code cannot be started", red},
                    {"Permission denied", grey}},
                   false},
        ScreenCase{
            "another_run_that_keeps_the_directory",
            [](ScriptedMachine& m, Command&) {
                m.hold = DirectoryHold::in_use;
                m.hold_reason = "process 4242 (sympacker)";
            },
            exit_failure,
            {{"Another run of SYMPACKER is using this directory: waiting up to 10 seconds", grey},
             {"Its lock is held by process 4242 (sympacker)", grey},
             {"Another run of SYMPACKER is still using this directory", red},
             {"Nothing was changed; try again when it has ended", grey}},
            false},
        ScreenCase{"a_directory_that_cannot_be_held",
                   [](ScriptedMachine& m, Command&) {
                       m.hold = DirectoryHold::failed;
                       m.hold_reason = "Read-only file system";
                   },
                   exit_failure,
                   {{"This directory cannot be used", red}, {"Read-only file system", grey}},
                   false},
        ScreenCase{
            "an_encoder_that_is_interrupted",
            [](ScriptedMachine& m, Command&) { m.encoder_outcome = RunOutcome::interrupted; },
            exit_failure,
            {{"Interrupted", grey}},
            false},
        ScreenCase{"an_encoder_that_takes_too_long",
                   [](ScriptedMachine& m, Command&) {
                       m.encoder_outcome = RunOutcome::timed_out;
                       m.encoder_reason = "It was stopped after 60 seconds";
                   },
                   exit_failure,
                   {{"The encoder took too long", red},
                    {"It was stopped after 60 seconds", grey},
                    {"No include file written", grey}},
                   false},
        ScreenCase{"an_encoder_that_writes_no_listing",
                   [](ScriptedMachine& m, Command&) {
                       m.encoder_outcome = RunOutcome::output_not_created;
                   },
                   exit_failure,
                   {{"No Temp file created", grey}},
                   false},
        ScreenCase{
            "a_listing_without_symbols",
            [](ScriptedMachine& m, Command&) { m.listing = "msk144code: bad option\n"; },
            exit_failure,
            {{"The encoder's listing has no channel symbols: found 0 symbols", red},
             {"No include file written; the listing of /usr/bin/msk144code (exit status "
              "0) is kept in MSK144TEMP.TXT",
              grey},
             {"The built-in encoder sends it as \"CQ K1ABC FN42\" (SYMPACKER_ENCODER=builtin)",
              grey}},
            false},
        ScreenCase{"an_encoder_that_stops_with_a_backtrace",
                   [](ScriptedMachine& m, Command&) {
                       m.listing = m.listing.substr(0, m.listing.find("Channel symbols"));
                       m.error_output = runtime_stop;
                   },
                   exit_failure,
                   {{"The encoder's listing has no channel symbols: found 0 symbols", red},
                    {"The encoder said \"Fortran runtime error: End of file\"", grey},
                    {"No include file written; the listing of /usr/bin/msk144code (exit status "
                     "0) is kept in MSK144TEMP.TXT, its error output in MSK144TEMP.ERR",
                     grey}},
                   false},
        ScreenCase{"a_listing_too_large_and_what_the_encoder_said",
                   [](ScriptedMachine& m, Command&) {
                       m.listing.clear();
                       m.encoder_outcome = RunOutcome::output_too_large;
                       m.encoder_reason = "/usr/bin/msk144code wrote more than 1048576 bytes";
                       m.error_output = runtime_stop;
                   },
                   exit_failure,
                   {{"The encoder's listing is larger than 1 MiB", red},
                    {"/usr/bin/msk144code wrote more than 1048576 bytes. The encoder said "
                     "\"Fortran runtime error: End of file\"",
                     grey},
                    {"No include file written; the listing is kept in MSK144TEMP.TXT, its error "
                     "output in MSK144TEMP.ERR",
                     grey}},
                   false},
        ScreenCase{"a_listing_cut_short",
                   [](ScriptedMachine& m, Command&) {
                       m.listing = m.listing.substr(0, m.listing.size() - 40);
                   },
                   exit_failure,
                   {{"The encoder's listing holds 105 symbols, not 144", red}},
                   false},
        ScreenCase{
            "encoders_that_disagree",
            [](ScriptedMachine& m, Command&) {
                m.listing = listing_for("CQ K1ABC FN42", "CQ K1ABC FN42", "1.  Standard msg",
                                        builtin_symbols("CQ K1ABC FN43"));
            },
            exit_success,
            {{"The outside encoder disagrees with the built-in one: its symbols are written", red}},
            true},
        ScreenCase{"what_will_be_sent_instead",
                   [](ScriptedMachine& m, Command& c) {
                       c.message = "HELLO@WORLD";
                       m.listing = listing_for("HELLO@WORLD", "HELLO WORLD", "0.0 Free text",
                                               builtin_symbols("HELLO@WORLD"), true);
                   },
                   exit_success,
                   {{"Will be sent as \"HELLO WORLD\" (characters the encoder cannot send became "
                     "blanks)",
                     yellow}},
                   true},
        ScreenCase{"free_text_longer_than_it_carries",
                   [](ScriptedMachine& m, Command& c) {
                       m.variables["SYMPACKER_ENCODER"] = "builtin";
                       c.message = "hello world this is";
                   },
                   exit_success,
                   {{"Will be sent as \"HELLO WORLD T\" (free text carries 13 characters: the "
                     "first 13 are sent)",
                     yellow}},
                   true},
        ScreenCase{"another_format",
                   [](ScriptedMachine&, Command& c) { c.format = SymbolFormat::c; },
                   exit_success,
                   {{"Symbols stored in MSK144SYMBS.H as a C array (XC8, sdcc, avr-gcc)", cyan}},
                   true},
        ScreenCase{"a_file_that_cannot_be_stored",
                   [](ScriptedMachine& m, Command&) { m.store_reason = "No space left on device"; },
                   exit_failure,
                   {{"MSK144SYMBS.INC was not written", red}, {"No space left on device", grey}},
                   false},
        ScreenCase{
            "standard_output_that_lost_text",
            [](ScriptedMachine& m, Command&) { m.output_reason = "No space left on device"; },
            exit_failure,
            {{"Standard output cannot be written", red},
             {"MSK144SYMBS.INC was not written; an earlier one is unchanged", grey}},
            false}),
    NamedByTheRow());

}  // namespace
