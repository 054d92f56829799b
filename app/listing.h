// The symbol listing reader: the channel symbols of the encoder's listing
// are the characters of the lines after the marker line, up to an empty line
// or the end of the listing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/textfile.h"
#include "msk144/msk144.h"
#include "services.h"

inline const std::string listing_marker = "hannel symbols";

// What of a listing is read and kept, so that a runaway encoder cannot
// exhaust the memory: a listing of more than 1 MiB is refused unread; of
// the lines before the marker, where the encoder tells what it sends, the
// first 16 are kept, each cut to 512 bytes.
inline constexpr long long listing_size_limit = 1024 * 1024;
inline constexpr std::size_t kept_lines_before_marker = 16;
inline constexpr std::size_t kept_line_length = 512;

struct Listing {
    bool opened = false;
    bool marker_found = false;
    // Every character of the symbol lines counts as a symbol; they make a
    // frame when there are 144 of them, each 0 or 1.
    std::size_t symbols_found = 0;
    bool binary = true;  // each of them is 0 or 1
    Msk144Symbols symbols;  // the frame, when they make one
    std::string reason;  // why it could not be opened
    std::vector<std::string> lines_before_marker;  // where the encoder tells what it sends
};

// Where the reader takes its lines from: each call returns the next line,
// or the end of the data.
using LineSource = std::function<LineRead()>;

Listing read_listing(const LineSource& next_line);

// The listing's symbols make a frame: 144 of them, each 0 or 1.
bool holds_frame(const Listing& listing);

// Reads the listing file (at most listing_size_limit bytes), then closes it again.
Listing read_listing_file(RunServices& io, const std::string& file_name);

// What makes a listing unfit to become an include file.
enum class ListingFault { none, unreadable, no_marker, wrong_count, not_binary, all_zero };

ListingFault check_listing(const Listing& listing);

// One line for the user: what is wrong, and how many symbols were found.
std::string describe_fault(ListingFault fault, const Listing& listing);
