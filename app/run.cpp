#include "run.h"

#include "platform/console.h"
#include "platform/system.h"
#include "platform/textfile.h"
#include "encoder.h"
#include "include_file.h"
#include "listing.h"
#include "message.h"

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

void show_banner()
{
    con_new_line();
    con_new_line();
    colour(light_cyan);
    line("Generate MSK144 PIC include file from  message");
    colour(dark_yellow);
    line("Calls MSK144CODE.EXE");
    colour(light_grey);
    con_new_line();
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

}  // namespace

int run()
{
    show_banner();

    std::string encoder = find_encoder();
    if (encoder.empty()) {
        show_failure("MSK144CODE.EXE is not present.  Ensure this is in the same directory as "
                     "SYMPACKER",
                     "", "Visit the WSJT Website for full download");
        return exit_failure;
    }

    std::string message = take_message();
    if (!hold_directory())
        return exit_failure;

    // Only a listing that this call writes may be read.
    std::string reason;
    if (!remove_listing(reason)) {
        show_failure(listing_file_name + " from an earlier run cannot be deleted", reason,
                     "Delete it or close the program that holds it, then try again");
        return exit_failure;
    }
    switch (call_encoder(encoder, message, reason)) {
    case RunOutcome::ran: break;
    case RunOutcome::not_started:
        show_failure(encoder_file_name + " cannot be started", reason, "");
        return exit_failure;
    case RunOutcome::output_not_created:
        line("No Temp file created");
        show_reason(reason);
        return exit_failure;
    }
    if (!listing_present()) {
        line("No Temp file created");
        return exit_failure;
    }
    con_new_line();

    Listing listing = read_listing_file(listing_file_name);
    ListingFault fault = check_listing(listing);
    if (fault != ListingFault::none) {
        show_failure(describe_fault(fault, listing), listing.reason,
                     "No include file written; the listing is kept in " + listing_file_name);
        return exit_failure;
    }

    std::vector<std::string> lines = include_lines(message, values_of(listing.symbols));
    echo_include(lines);
    bool stored = file_store(include_file_name, include_bytes(lines), reason);

    colour(dark_cyan);
    con_new_line();
    con_new_line();
    if (stored) {
        con_write("Symbols stored in ");
        colour(light_cyan);
        line(include_file_name);
        colour(light_grey);
    } else {
        show_failure(include_file_name + " was not written; an earlier one is unchanged", reason,
                     "");
    }
    std::string ignored;
    remove_listing(ignored);
    sys_release_directory();
    line("Any key to exit ...");
    con_wait_for_key();
    return stored ? exit_success : exit_failure;
}
