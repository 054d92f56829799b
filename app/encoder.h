// The encoder run: the outside utility that computes the channel symbols
// writes its listing into a file in the current directory.
#pragma once

#include <string>
#include <vector>

#include "listing.h"
#include "services.h"
#include "platform/system.h"
#include "sent_message.h"

inline const std::string encoder_file_name = "MSK144CODE.EXE";
inline const std::string listing_file_name = "MSK144TEMP.TXT";
// What the encoder writes on standard error, beside its listing: kept with
// a listing that is refused, deleted with one that is used.
inline const std::string error_output_file_name = "MSK144TEMP.ERR";
// The files of the encoder's run, which the run deletes.
inline const std::vector<std::string> encoder_output_names = {listing_file_name,
                                                              error_output_file_name};

// What starts the encoder, or empty text when it is not there; reason says
// why one that is there is not run.
std::string find_encoder(RunServices& io, std::string& reason);

// The message as the encoder's argument: without double quotes and percent
// signs, which would break the quoting of its command line, and with a blank
// for each control byte, which the encoder would echo into its listing
// (a Ctrl-Z there would end the listing's data before its symbols).
std::string encoder_argument(const std::string& message);

// How long the encoder may run: 60 seconds unless SYMPACKER_ENCODER_TIMEOUT
// gives another whole number of seconds (1 to 86400).
inline const std::string encoder_timeout_variable = "SYMPACKER_ENCODER_TIMEOUT";
inline constexpr int default_encoder_timeout_s = 60;
// After this long a row says that the encoder is running.
inline constexpr int encoder_notice_after_ms = 500;

// Runs the encoder with its argument (encoder_argument of the message); its
// listing goes into the listing file and its error output into the error
// output file, which must not exist (remove_listing), and each may have at
// most listing_size_limit bytes. notice shows that it is still running.
RunOutcome call_encoder(RunServices& io, const std::string& encoder, const std::string& argument,
                        int timeout_s, const std::function<void()>& notice, std::string& reason);

bool listing_present(RunServices& io);

// Removes whatever stands under the names of the encoder's listing and its
// error output; true when nothing is left, else left names the one that
// stays.
bool remove_listing(RunServices& io, std::string& reason, std::string* left = nullptr);

// Whether the encoder wrote anything on standard error on its last run.
bool error_output_present(RunServices& io);

// What the encoder's error output says went wrong: its first line that is
// neither blank nor the Fortran runtime's framing of the message (the
// "At line N of file F" before it, its note on floating-point exceptions),
// its control characters as blanks, cut to error_line_limit bytes and shown
// as the system's text; empty when there is none.
inline constexpr std::size_t error_line_limit = 160;
std::string encoder_complaint(RunServices& io);

// Which encoder a run uses. The outside one where it is found; the built-in
// one where it is not; SYMPACKER_ENCODER ("builtin" or "outside") forces one
// of them, and a forced outside encoder goes unchecked.
enum class EncoderKind { outside, builtin };

struct EncoderChoice {
    EncoderKind kind = EncoderKind::outside;
    std::string outside;  // what starts the outside encoder; empty when not found
    bool forced = false;  // chosen by SYMPACKER_ENCODER
    std::string reason;  // not empty: a variable holds something else, or the
                        // encoder found is not run (refused)
    bool refused = false;
    int timeout_s = default_encoder_timeout_s;
};

inline const std::string encoder_choice_variable = "SYMPACKER_ENCODER";

EncoderChoice choose_encoder(RunServices& io);

// What the built-in encoder makes of the outside encoder's argument
// (encoder_argument of the message), so that both give the same symbols for
// the same message: its frame and what it will send.
struct BuiltinEncoding {
    Msk144Symbols symbols;  // the frame it sends, when it does not refuse
    SentMessage sent;
    std::string refusal;  // not empty: it cannot send the message, and why
    // msk144code's answer for the text is not defined: this one is the sound
    // answer, and msk144code's is never taken.
    bool undefined_outside = false;
};

BuiltinEncoding encode_builtin(RunServices& io, const std::string& argument);

// An outside encoder's answer that is no message at all: its listing says it
// could not unpack what it packed, or that it sends "<...>" alone (fields it
// never set), or its symbols are those of a payload of 0, which decode to
// nothing.
bool is_empty_answer(const Listing& listing, const SentMessage& sent);
