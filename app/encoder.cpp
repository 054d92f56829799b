#include "encoder.h"

#include "msk144/msk144.h"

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

RunOutcome call_encoder(const std::string& encoder, const std::string& message, std::string& reason)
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

EncoderChoice choose_encoder()
{
    EncoderChoice choice;
    std::string wanted = sys_environment(encoder_choice_variable);
    if (wanted == "builtin") {
        choice.kind = EncoderKind::builtin;
        choice.forced = true;
        return choice;
    }
    if (!wanted.empty() && wanted != "outside") {
        choice.fault = encoder_choice_variable + " is \"" + wanted +
                       "\"; it must be builtin, outside, or not set";
        return choice;
    }
    choice.forced = !wanted.empty();
    choice.outside = find_encoder();
    if (choice.outside.empty() && !choice.forced)
        choice.kind = EncoderKind::builtin;
    return choice;
}

BuiltinEncoding encode_builtin(const std::string& message)
{
    // The same bytes as the outside encoder's argument, so that both give
    // the same symbols for the same message.
    Msk144Encoding encoding = msk144_encode(sys_argument_bytes(encoder_argument(message)));
    BuiltinEncoding result;
    result.listing.opened = true;
    // Where the outside encoder would stop before its symbols, its listing
    // would have no marker line: the same refusal follows.
    result.listing.marker_found = !encoding.no_symbol_lines;
    result.listing.symbols = encoding.symbols;
    result.sent.known = true;
    result.sent.text = sys_argument_text(encoding.sent_text);
    result.sent.changed = encoding.changed;
    result.sent.type = encoding.type + " " + encoding.type_name;
    result.refusal = encoding.refusal;
    result.sent.note = encoding.note;
    return result;
}

bool is_empty_answer(const Listing& listing, const SentMessage& sent)
{
    // "<...>" alone: a nonstandard-call frame whose fields were never set.
    bool nothing = sent.known && (sent.text == "failed unpack" || sent.text == "<...>");
    return nothing || listing.symbols == msk144_empty_frame();
}
