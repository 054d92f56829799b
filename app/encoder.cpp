#include "encoder.h"

#include "message.h"
#include "msk144/msk144.h"

std::string find_encoder(RunServices& io, std::string& reason)
{
    return io.find_program(encoder_file_name, reason);
}

std::string encoder_argument(const std::string& message)
{
    std::string argument;
    for (char c : message) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control bytes
        // below 0x20; the cast keeps them in the message.
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '%')
            continue;
        argument.push_back(byte < 0x20 || byte == 0x7F ? ' ' : c);
    }
    return argument;
}

RunOutcome call_encoder(RunServices& io, const std::string& encoder, const std::string& argument,
                        int timeout_s, const std::function<void()>& notice, std::string& reason)
{
    ChildLimits limits;
    limits.time_limit_ms = timeout_s * 1000;
    limits.notice_after_ms = encoder_notice_after_ms;
    limits.notice = notice;
    limits.output_limit = listing_size_limit;
    return io.run_and_wait(encoder, argument, listing_file_name, error_output_file_name, limits,
                           reason);
}

bool listing_present(RunServices& io)
{
    return !io.find_file(listing_file_name).empty();
}

bool remove_listing(RunServices& io, std::string& reason, std::string* left)
{
    for (const std::string& name : encoder_output_names)
        if (!io.remove_file(name, reason)) {
            if (left)
                *left = name;
            return false;
        }
    return true;
}

bool error_output_present(RunServices& io)
{
    return !io.find_file(error_output_file_name).empty();
}

namespace {

bool starts_with(const std::string& text, const char* start)
{
    return text.rfind(start, 0) == 0;
}

// msk144code (wsjtx 2.6.1, Debian 12) writes on standard error only when
// its Fortran runtime stops it: "At line 87 of file .../genmsk_128_90.f90",
// then "Fortran runtime error: Bad value during integer read", a blank
// line and a backtrace of a dozen lines. The runtime notes floating-point
// exceptions at a STOP on a line of their own ("Note: The following
// floating-point exceptions are signalling: ...").
bool says_what_went_wrong(const std::string& line)
{
    if (line.find_first_not_of(" \t") == std::string::npos)
        return false;
    if (starts_with(line, "Note: The following floating-point exceptions are signalling"))
        return false;
    return !(starts_with(line, "At line ") && line.find(" of file ") != std::string::npos);
}

}  // namespace

std::string encoder_complaint(RunServices& io)
{
    std::string ignored;
    TextInput file = io.open_input(error_output_file_name, ignored, listing_size_limit);
    if (file == no_text_input)
        return {};
    std::string said;
    for (;;) {
        LineRead read = io.read_line_of(file);
        if (read.outcome != ReadOutcome::line)
            break;
        if (says_what_went_wrong(read.text)) {
            said = read.text;
            break;
        }
    }
    io.close(file);
    // Its control characters as blanks, then shown as the system's text.
    for (char& c : said)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    said = without_blanks_around(said);
    if (said.size() > error_line_limit)
        said = said.substr(0, error_line_limit - 3) + "...";
    return io.shown_text(said);
}

EncoderChoice choose_encoder(RunServices& io)
{
    EncoderChoice choice;
    std::string wanted = io.environment(encoder_choice_variable);
    if (wanted == "builtin") {
        choice.kind = EncoderKind::builtin;
        choice.forced = true;
        return choice;
    }
    if (!wanted.empty() && wanted != "outside") {
        choice.reason = encoder_choice_variable + " is \"" + io.shown_text(wanted) +
                       "\"; it must be builtin, outside, or not set";
        return choice;
    }
    std::string timeout = io.environment(encoder_timeout_variable);
    if (!timeout.empty()) {
        int seconds = 0;
        for (std::size_t i = 0; i < timeout.size() && seconds <= 86400; ++i)
            seconds =
                timeout[i] >= '0' && timeout[i] <= '9' ? seconds * 10 + (timeout[i] - '0') : 86401;
        if (seconds < 1 || seconds > 86400) {
            choice.reason = encoder_timeout_variable + " is \"" + io.shown_text(timeout) +
                           "\"; it must be a whole number of seconds from 1 to 86400";
            return choice;
        }
        choice.timeout_s = seconds;
    }
    choice.forced = !wanted.empty();
    std::string refusal;
    choice.outside = find_encoder(io, refusal);
    if (!refusal.empty()) {
        choice.reason = refusal;
        choice.refused = true;
        return choice;
    }
    if (choice.outside.empty() && !choice.forced)
        choice.kind = EncoderKind::builtin;
    return choice;
}

BuiltinEncoding encode_builtin(RunServices& io, const std::string& argument)
{
    // The bytes that the outside encoder would get.
    Msk144Encoding encoding = msk144_encode(io.argument_bytes(argument));
    BuiltinEncoding result;
    result.symbols = encoding.symbols;
    result.sent.known = true;
    result.sent.text = io.argument_text(encoding.sent_text);
    result.sent.changed = encoding.changed;
    result.sent.type = encoding.type + " " + encoding.type_name;
    result.refusal = encoding.refusal;
    result.sent.note = encoding.note;
    result.undefined_outside = encoding.undefined;
    return result;
}

bool is_empty_answer(const Listing& listing, const SentMessage& sent)
{
    // "<...>" alone: a nonstandard-call frame whose fields were never set.
    bool nothing = sent.known && (sent.text == "failed unpack" || sent.text == "<...>");
    return nothing || (holds_frame(listing) && listing.symbols == msk144_empty_frame());
}
