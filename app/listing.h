// The symbol listing reader: the channel symbols of the encoder's listing
// are the characters of the lines after the marker line, up to an empty line
// or the end of the listing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/textfile.h"
#include "services.h"

inline const std::string listing_marker = "hannel symbols";
inline constexpr int16_t symbol_count = 144;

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
    std::string symbols;  // one character per symbol, as the listing has it
    std::string reason;  // why it could not be opened
    std::vector<std::string> lines_before_marker;  // where the encoder tells what it sends
};

// A digit has its value, any other character 0.
int16_t symbol_value(char symbol);

// Where the reader takes its lines from: each call returns the next line,
// or the end of the data.
using LineSource = std::function<LineRead()>;

Listing read_listing(const LineSource& next_line);

// Reads the listing file (at most listing_size_limit bytes), then closes it again.
Listing read_listing_file(RunServices& io, const std::string& file_name);

// What makes a listing unfit to become an include file.
enum class ListingFault { none, unreadable, no_marker, wrong_count, not_binary, all_zero };

ListingFault check_listing(const Listing& listing);

// One line for the user: what is wrong, and how many symbols were found.
std::string describe_fault(ListingFault fault, const Listing& listing);
