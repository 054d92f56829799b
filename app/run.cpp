#include "run.h"

#include <vector>

#include "platform/console.h"
#include "platform/system.h"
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

// The finished file is written under this name and moved over the include
// file only when complete, so that a failure never leaves half a file.
const std::string unfinished_include_name = include_file_name + ".tmp";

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

void show_failure(const std::string& what, const std::string& consequence)
{
    colour(light_red);
    line(what);
    colour(light_grey);
    if (!consequence.empty())
        line(consequence);
}

// Writes the include file and echoes it; true when the file is in place.
bool write_include(const std::string& message, const std::string& symbols)
{
    IncludeWriter writer;
    include_create(writer, unfinished_include_name);
    include_header(writer, message);
    for (char symbol : symbols)
        include_symbol(writer, symbol_value(symbol));
    include_finish(writer);
    include_close(writer);
    if (writer.file_ok && file_replace(unfinished_include_name, include_file_name))
        return true;
    file_delete(unfinished_include_name);
    return false;
}

}  // namespace

int run()
{
    show_banner();

    std::string encoder = find_encoder();
    if (encoder.empty()) {
        show_failure("MSK144CODE.EXE is not present.  Ensure this is in the same directory as "
                     "SYMPACKER",
                     "Visit the WSJT Website for full download");
        return exit_failure;
    }

    std::string message = take_message();

    // Only a listing that this call writes may be read.
    if (!remove_listing()) {
        show_failure(listing_file_name + " from an earlier run cannot be deleted",
                     "Delete it or close the program that holds it, then try again");
        return exit_failure;
    }
    call_encoder(encoder, message);
    if (!listing_present()) {
        line("No Temp file created");
        return exit_failure;
    }
    con_new_line();

    Listing listing = read_listing(listing_file_name);
    ListingFault fault = check_listing(listing);
    if (fault != ListingFault::none) {
        show_failure(describe_fault(fault, listing),
                     "No include file written; the listing is kept in " + listing_file_name);
        return exit_failure;
    }

    bool stored = write_include(message, listing.symbols);

    colour(dark_cyan);
    con_new_line();
    con_new_line();
    if (stored) {
        con_write("Symbols stored in ");
        colour(light_cyan);
        line(include_file_name);
        colour(light_grey);
    } else {
        show_failure(include_file_name + " was not written; an earlier one is unchanged", "");
    }
    remove_listing();
    line("Any key to exit ...");
    con_wait_for_key();
    return stored ? exit_success : exit_failure;
}
