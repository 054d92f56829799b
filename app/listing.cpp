#include "listing.h"

#include "platform/textfile.h"

namespace {

// One more character of the symbol lines: the frame's next symbol, while
// there is room for it.
void take_symbol(char symbol, Listing& listing)
{
    if (symbol != '0' && symbol != '1')
        listing.binary = false;
    else if (listing.symbols_found < static_cast<std::size_t>(msk144_symbol_count))
        listing.symbols.set_symbol(static_cast<int>(listing.symbols_found), symbol == '1');
    ++listing.symbols_found;
}

}  // namespace

Listing read_listing(const LineSource& next_line)
{
    Listing listing;
    listing.opened = true;
    for (;;) {
        LineRead read = next_line();
        if (read.outcome != ReadOutcome::line)
            break;
        if (read.text.find(listing_marker) != std::string::npos) {
            listing.marker_found = true;
            break;
        }
        if (listing.lines_before_marker.size() < kept_lines_before_marker)
            listing.lines_before_marker.push_back(read.text.substr(0, kept_line_length));
    }
    if (listing.marker_found) {
        // Line breaks carry no meaning: the symbols of all lines run on.
        for (;;) {
            LineRead read = next_line();
            if (read.text.empty())
                break;
            for (char symbol : read.text)
                take_symbol(symbol, listing);
        }
    }
    return listing;
}

Listing read_listing_file(RunServices& io, const std::string& file_name)
{
    std::string reason;
    TextInput file = io.open_input(file_name, reason, listing_size_limit);
    if (file == no_text_input) {
        Listing unopened;
        unopened.reason = reason;
        return unopened;
    }
    Listing listing = read_listing([&io, file] { return io.read_line_of(file); });
    io.close(file);
    return listing;
}

ListingFault check_listing(const Listing& listing)
{
    if (!listing.opened)
        return ListingFault::unreadable;
    if (!listing.marker_found)
        return ListingFault::no_marker;
    if (listing.symbols_found != static_cast<std::size_t>(msk144_symbol_count))
        return ListingFault::wrong_count;
    if (!listing.binary)
        return ListingFault::not_binary;
    if (listing.symbols == Msk144Symbols{})
        return ListingFault::all_zero;
    return ListingFault::none;
}

bool holds_frame(const Listing& listing)
{
    ListingFault fault = check_listing(listing);
    return fault == ListingFault::none || fault == ListingFault::all_zero;
}

std::string describe_fault(ListingFault fault, const Listing& listing)
{
    std::string found = std::to_string(listing.symbols_found);
    switch (fault) {
    case ListingFault::none: return {};
    case ListingFault::unreadable: return "The encoder's listing cannot be read: found 0 symbols";
    case ListingFault::no_marker:
        return "The encoder's listing has no channel symbols: found 0 symbols";
    case ListingFault::wrong_count:
        return "The encoder's listing holds " + found + " symbols, not 144";
    case ListingFault::not_binary:
        return "The encoder's listing holds a symbol other than 0 or 1 (found " + found +
               " symbols)";
    case ListingFault::all_zero:
        return "The encoder could not encode the message: its " + found + " symbols are all 0";
    }
    return {};
}
