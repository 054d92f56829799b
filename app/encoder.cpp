#include "encoder.h"

std::string find_encoder()
{
    return sys_find_program(encoder_file_name);
}

std::string encoder_argument(const std::string& message)
{
    std::string argument;
    for (char c : message) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '%')
            continue;
        argument.push_back(byte < 0x20 || byte == 0x7F ? ' ' : c);
    }
    return argument;
}

RunOutcome call_encoder(const std::string& encoder, const std::string& message,
                        std::string& reason)
{
    return sys_run_and_wait(encoder, encoder_argument(message), listing_file_name, reason);
}

bool listing_present()
{
    return !file_find(listing_file_name).empty();
}

bool remove_listing(std::string& reason)
{
    return file_remove(listing_file_name, reason);
}
