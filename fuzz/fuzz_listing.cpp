// The listing reader and its check over arbitrary file contents: the bytes
// go into a listing file, which is read and judged as the run does it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "check.h"
#include "app/listing.h"
#include "app/services.h"

namespace {

char directory[] = "/tmp/sympacker-fuzz-listing-XXXXXX";
std::string path;

void remove_directory()
{
    std::remove(path.c_str());
    rmdir(directory);
}

const std::string& listing_path()
{
    if (path.empty()) {
        FUZZ_CHECK(mkdtemp(directory) != nullptr);
        path = std::string(directory) + "/MSK144TEMP.TXT";
        std::atexit(remove_directory);
    }
    return path;
}

// The symbols the listing must give: the characters of the lines after the
// first line holding the marker, up to an empty line or the end of the data.
struct Expected {
    bool marker_found = false;
    std::string symbols;
};

Expected expected_of(const std::string& data)
{
    ReferenceLines split = reference_lines(data, true);
    if (!split.open_line.empty())
        split.lines.push_back(split.open_line);
    Expected e;
    std::size_t i = 0;
    for (; i < split.lines.size(); ++i)
        if (split.lines[i].find("hannel symbols") != std::string::npos) {
            e.marker_found = true;
            break;
        }
    for (++i; e.marker_found && i < split.lines.size() && !split.lines[i].empty(); ++i)
        e.symbols += split.lines[i];
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size)
{
    const std::string& path = listing_path();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(std::fwrite(bytes, 1, size, file) == size);
    FUZZ_CHECK(std::fclose(file) == 0);

    // Every read closes the file again: otherwise the next one could not
    // open it.
    Listing listing = read_listing_file(platform_services(), path);
    FUZZ_CHECK(listing.opened);

    Expected expected = expected_of(std::string(reinterpret_cast<const char*>(bytes), size));
    FUZZ_CHECK(listing.marker_found == expected.marker_found);
    FUZZ_CHECK(listing.symbols_found == expected.symbols.size());
    bool binary = expected.symbols.find_first_not_of("01") == std::string::npos;
    FUZZ_CHECK(listing.binary == binary);
    bool frame = expected.symbols.size() == 144 && binary;
    FUZZ_CHECK(holds_frame(listing) == frame);
    if (frame)
        FUZZ_CHECK(msk144_symbol_text(listing.symbols) == expected.symbols);

    ListingFault fault = check_listing(listing);
    bool fit = frame && expected.symbols.find('1') != std::string::npos;
    FUZZ_CHECK((fault == ListingFault::none) == fit);
    if (!listing.marker_found)
        FUZZ_CHECK(fault == ListingFault::no_marker);

    std::string said = describe_fault(fault, listing);
    FUZZ_CHECK(said.empty() == fit);
    if (!fit && listing.marker_found)
        FUZZ_CHECK(said.find(std::to_string(expected.symbols.size())) != std::string::npos);
    return 0;
}
