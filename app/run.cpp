#include "run.h"

#include "platform/console.h"
#include "platform/system.h"
#include "platform/textfile.h"
#include "encoder.h"
#include "include_file.h"
#include "listing.h"
#include "message.h"
#include "options.h"

namespace {

// Always on black.
enum Colour {
    dark_cyan = con_dark_cyan,
    dark_yellow = con_dark_yellow,
    light_grey = con_light_grey,
    light_cyan = con_light_cyan,
    light_red = con_light_red
};
constexpr int keep_background = con_keep_colour;

// How long a run waits for another one in the same directory to end.
constexpr int other_run_wait_ms = 10000;

void colour(int foreground)
{
    con_set_colour(foreground, keep_background);
}

void line(const std::string& text)
{
    con_write(text);
    con_new_line();
}

// The banner; a note in its second colour, when there is one, under it.
void show_banner(const std::string& note)
{
    con_new_line();
    con_new_line();
    colour(light_cyan);
    line("Generate MSK144 PIC include file from  message");
    colour(dark_yellow);
    line("Calls MSK144CODE.EXE");
    if (!note.empty())
        line(note);
    colour(light_grey);
    con_new_line();
}

std::string builtin_note(const EncoderChoice& choice)
{
    if (choice.kind != EncoderKind::builtin)
        return {};
    return choice.forced ? encoder_choice_variable + " is builtin: the built-in encoder is used"
                         : encoder_file_name + " is not present: the built-in encoder is used";
}

void show_row(int foreground, const std::string& text)
{
    colour(foreground);
    line(text);
    colour(light_grey);
}

// The reason for a failure, on a row of its own in colour 7; nothing when
// there is none to tell.
void show_reason(const std::string& reason)
{
    colour(light_grey);
    if (!reason.empty())
        line(reason);
}

void show_failure(const std::string& what, const std::string& reason,
                  const std::string& consequence)
{
    colour(light_red);
    line(what);
    show_reason(reason);
    if (!consequence.empty())
        line(consequence);
}

// One run at a time in this directory: waits a while for another one,
// saying so; false, having said why, when this run cannot go on.
bool hold_directory()
{
    std::string reason;
    DirectoryHold hold = sys_hold_directory(0, reason);
    if (hold == DirectoryHold::in_use) {
        line("Another run of SYMPACKER is using this directory: waiting up to " +
             std::to_string(other_run_wait_ms / 1000) + " seconds");
        hold = sys_hold_directory(other_run_wait_ms, reason);
    }
    if (hold == DirectoryHold::held)
        return true;
    if (hold == DirectoryHold::in_use)
        show_failure("Another run of SYMPACKER is still using this directory", "",
                     "Nothing was changed; try again when it has ended");
    else
        show_failure("This directory cannot be used", reason, "");
    return false;
}

std::vector<int16_t> values_of(const std::string& symbols)
{
    std::vector<int16_t> values;
    for (char symbol : symbols)
        values.push_back(symbol_value(symbol));
    return values;
}

// Runs the outside encoder and reads its listing; false, having said why,
// when there is no listing to read.
bool run_outside_encoder(const std::string& encoder, const std::string& message, Listing* listing)
{
    // Only a listing that this call writes may be read.
    std::string reason;
    if (!remove_listing(reason)) {
        show_failure(listing_file_name + " from an earlier run cannot be deleted", reason,
                     "Delete it or close the program that holds it, then try again");
        return false;
    }
    switch (call_encoder(encoder, message, reason)) {
    case RunOutcome::ran: break;
    case RunOutcome::not_started:
        show_failure(encoder_file_name + " cannot be started", reason, "");
        return false;
    case RunOutcome::output_not_created:
        line("No Temp file created");
        show_reason(reason);
        return false;
    }
    if (!listing_present()) {
        line("No Temp file created");
        return false;
    }
    con_new_line();
    *listing = read_listing_file(listing_file_name);
    return true;
}

// What the run's encoder made of the message.
struct Encoded {
    Listing listing;  // the symbols, as a listing holds them
    SentMessage sent;  // what the encoder says it sends
    bool encoders_disagree = false;  // the built-in encoder's symbols differ
};

// Runs the chosen encoder, the outside one checked by the built-in one
// unless it was forced; false, having said why, when the symbols cannot
// become an include file.
bool encode(const EncoderChoice& choice, const std::string& message, Encoded* encoded)
{
    if (choice.kind == EncoderKind::builtin) {
        con_new_line();
        BuiltinEncoding encoding = encode_builtin(message);
        if (!encoding.refusal.empty()) {
            show_failure("The built-in encoder cannot send this message", encoding.refusal,
                         "No include file written");
            return false;
        }
        encoded->listing = encoding.listing;
        encoded->sent = encoding.sent;
        return true;
    }
    if (!run_outside_encoder(choice.outside, message, &encoded->listing))
        return false;
    encoded->sent = read_message_line(encoded->listing.lines_before_marker);
    BuiltinEncoding builtin = encode_builtin(message);
    std::string kept = "No include file written; the listing is kept in " + listing_file_name;
    // What the built-in encoder would do instead, for a listing that is refused.
    std::string builtin_hint =
        builtin.refusal.empty()
            ? "The built-in encoder sends it as \"" + builtin.sent.text + "\" (" +
                  encoder_choice_variable + "=builtin)"
            : "The built-in encoder cannot send it either: " + builtin.refusal;
    if (is_empty_answer(encoded->listing, encoded->sent)) {
        show_failure("msk144code could not pack this text: its frame would decode to nothing",
                     builtin_hint, kept);
        return false;
    }
    ListingFault fault = check_listing(encoded->listing);
    if (fault != ListingFault::none) {
        show_failure(describe_fault(fault, encoded->listing), encoded->listing.reason, kept);
        if (!choice.forced)
            line(builtin_hint);  // the cross-check, where the outside encoder gave nothing
        return false;
    }
    encoded->encoders_disagree =
        !choice.forced && builtin.listing.symbols != encoded->listing.symbols;
    return true;
}

}  // namespace

int run()
{
    Options options = read_options(sys_command_tail());
    EncoderChoice choice = choose_encoder();
    show_banner(builtin_note(choice));
    for (const std::string& fault : {options.fault, choice.fault}) {
        if (!fault.empty()) {
            show_failure(fault, "", "");
            return exit_failure;
        }
    }
    if (choice.kind == EncoderKind::outside && choice.outside.empty()) {
        show_failure("MSK144CODE.EXE is not present.  Ensure this is in the same directory as "
                     "SYMPACKER",
                     "", "Visit the WSJT Website for full download");
        return exit_failure;
    }

    std::string given;
    std::string message = take_message(options.message_tail, &given);
    if (!hold_directory())
        return exit_failure;

    Encoded encoded;
    if (!encode(choice, message, &encoded))
        return exit_failure;
    if (encoded.encoders_disagree)
        show_row(light_red,
                 "The outside encoder disagrees with the built-in one: its symbols are written");
    std::string notice = sending_notice(given, encoder_argument(message), encoded.sent);
    if (!notice.empty())
        show_row(dark_yellow, notice);

    std::vector<std::string> lines =
        format_lines(options.format, message, values_of(encoded.listing.symbols));
    echo_include(lines);
    std::string file = output_file(options);
    std::string reason;
    bool stored = file_store(file, include_bytes(lines), reason);

    colour(dark_cyan);
    con_new_line();
    con_new_line();
    if (stored) {
        con_write("Symbols stored in ");
        colour(light_cyan);
        con_write(file);
        // The default format's row stays as it always was.
        if (options.format != SymbolFormat::de) {
            colour(dark_cyan);
            con_write(" as " + std::string(format_entry(options.format).what));
        }
        con_new_line();
        colour(light_grey);
    } else {
        show_failure(file + " was not written; an earlier one is unchanged", reason, "");
    }
    if (choice.kind == EncoderKind::outside) {
        std::string ignored;
        remove_listing(ignored);
    }
    sys_release_directory();
    line("Any key to exit ...");
    con_wait_for_key();
    return stored ? exit_success : exit_failure;
}
