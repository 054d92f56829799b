#include "encoder.h"

#include "platform/system.h"

std::string find_encoder()
{
    return sys_find_program(encoder_file_name);
}

std::string encoder_argument(const std::string& message)
{
    std::string argument;
    for (char c : message)
        if (c != '"' && c != '%')
            argument.push_back(c);
    return argument;
}

void call_encoder(const std::string& encoder, const std::string& message)
{
    // The exit code tells nothing the listing does not: the listing is
    // checked instead.
    sys_run_and_wait(encoder, encoder_argument(message), listing_file_name);
}

bool listing_present()
{
    return !file_find(listing_file_name).empty();
}

bool remove_listing()
{
    return file_delete(listing_file_name);
}
