#include "run.h"

#include "platform/console.h"
#include "platform/system.h"
#include "platform/textfile.h"
#include "encoder.h"
#include "formats/formats.h"
#include "listing.h"
#include "message.h"
#include "sent_message.h"
#include "usage.h"
#include "msk144/msk144.h"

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

// How long a run waits for another one in the same directory to end.
constexpr int other_run_wait_ms = 10000;

void colour(RunServices& io, int foreground)
{
    io.set_colour(foreground, keep_background);
}

void line(RunServices& io, const std::string& text)
{
    io.write(text);
    io.new_line();
}

// A row that may be long: broken between words to the screen's width.
void long_line(RunServices& io, const std::string& text)
{
    for (const std::string& row : word_rows(text, static_cast<std::size_t>(io.width())))
        line(io, row);
}

bool on_posix(RunServices& io)
{
    return io.family() == SystemFamily::posix;
}

// The banner; a note in its second colour, when there is one, under it.
void show_banner(RunServices& io, const std::string& note)
{
    io.new_line();
    io.new_line();
    colour(io, light_cyan);
    line(io, "Generate MSK144 PIC include file from  message");
    colour(io, dark_yellow);
    line(io, "Calls MSK144CODE.EXE");
    if (!note.empty())
        line(io, note);
    colour(io, light_grey);
    io.new_line();
}

std::string builtin_note(const EncoderChoice& choice)
{
    if (choice.kind != EncoderKind::builtin)
        return {};
    return choice.forced ? encoder_choice_variable + " is builtin: the built-in encoder is used"
                         : encoder_file_name + " is not present: the built-in encoder is used";
}

// A warning: on standard error when standard output is no terminal.
void show_row(RunServices& io, int foreground, const std::string& text)
{
    io.use_stream(ConStream::diagnostics);
    colour(io, foreground);
    long_line(io, text);
    colour(io, light_grey);
    io.use_stream(ConStream::report);
}

// The reason for a failure, on a row of its own in colour 7; nothing when
// there is none to tell.
void show_reason(RunServices& io, const std::string& reason)
{
    colour(io, light_grey);
    if (!reason.empty())
        long_line(io, reason);
}

// A failure: on standard error when standard output is no terminal.
void show_failure(RunServices& io, const std::string& what, const std::string& reason,
                  const std::string& consequence)
{
    io.use_stream(ConStream::diagnostics);
    colour(io, light_red);
    long_line(io, what);
    show_reason(io, reason);
    if (!consequence.empty())
        long_line(io, consequence);
    io.use_stream(ConStream::report);
}

// A row of its own after a failure, in the colour in force.
void show_note(RunServices& io, const std::string& text)
{
    io.use_stream(ConStream::diagnostics);
    long_line(io, text);
    io.use_stream(ConStream::report);
}

// "No Temp file created" keeps the light grey of the text around it.
void show_no_listing(RunServices& io, const std::string& reason)
{
    io.use_stream(ConStream::diagnostics);
    line(io, "No Temp file created");
    show_reason(io, reason);
    io.use_stream(ConStream::report);
}

// The outside encoder as the failure texts name it: the seed's Windows
// name there, the program that was found on POSIX.
std::string encoder_name(RunServices& io, const std::string& found)
{
    return on_posix(io) ? "The encoder " + io.shown_text(found) : encoder_file_name;
}

void show_encoder_missing(RunServices& io)
{
    if (!on_posix(io)) {
        show_failure(io,
                     "MSK144CODE.EXE is not present.  Ensure this is in the same directory as "
                     "SYMPACKER",
                     "", "Visit the WSJT Website for full download");
        return;
    }
    show_failure(io, "msk144code was found neither in this directory nor on the PATH", "",
                 "Install wsjtx, or use the built-in encoder: " + encoder_choice_variable +
                     "=builtin");
}

// Ctrl+C: the row that says so, then the end of the process.
void end_interrupted(RunServices& io)
{
    line(io, "Interrupted");
    io.end_interrupted();
}

// One run at a time in this directory: waits a while for another one,
// saying so; false, having said why, when this run cannot go on.
bool hold_directory(RunServices& io)
{
    std::string reason;
    DirectoryHold hold = io.hold_directory(0, reason);
    if (hold == DirectoryHold::in_use) {
        io.use_stream(ConStream::diagnostics);
        line(io, "Another run of SYMPACKER is using this directory: waiting up to " +
                     std::to_string(other_run_wait_ms / 1000) + " seconds");
        if (!reason.empty())
            line(io, "Its lock is held by " + reason);
        io.use_stream(ConStream::report);
        hold = io.hold_directory(other_run_wait_ms, reason);
    }
    if (hold == DirectoryHold::held)
        return true;
    if (hold == DirectoryHold::interrupted) {
        end_interrupted(io);
        return false;
    }
    if (hold == DirectoryHold::in_use)
        show_failure(io, "Another run of SYMPACKER is still using this directory", "",
                     "Nothing was changed; try again when it has ended");
    else
        show_failure(io, "This directory cannot be used", reason, "");
    return false;
}

// The file's lines on the console, as they are written: each on a row of
// its own, but the last, which shows as far as it got, without a line end.
// A line goes out whole, in one write: the same cells for far fewer calls.
void echo_include(RunServices& io, const std::vector<std::string>& lines)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        io.write(lines[i]);
        if (i + 1 < lines.size())
            io.new_line();
    }
}

void show_encoder_running(RunServices& io)
{
    line(io, "The encoder is running (Ctrl+C stops it)");
}

// The reason for a failure after the encoder ran, with what the encoder
// said went wrong on standard error, which never reaches the screen itself.
std::string with_encoder_complaint(RunServices& io, const std::string& reason)
{
    std::string said = encoder_complaint(io);
    if (said.empty())
        return reason;
    std::string quoted = "The encoder said \"" + said + "\"";
    return reason.empty() ? quoted : reason + ". " + quoted;
}

// The last row of a refused listing: where it is kept, and the encoder's
// whole error output beside it.
std::string listing_kept(RunServices& io, const std::string& listing)
{
    return "No include file written; " + listing + " is kept in " + listing_file_name +
           (error_output_present(io) ? ", its error output in " + error_output_file_name : "");
}

// Runs the outside encoder and reads its listing; false, having said why,
// when there is no listing to read.
bool run_outside_encoder(RunServices& io, const EncoderChoice& choice, const std::string& argument,
                         Listing* listing)
{
    // Only a listing that this call writes may be read.
    std::string reason, left;
    if (!remove_listing(io, reason, &left)) {
        show_failure(io, left + " from an earlier run cannot be deleted", reason,
                     "Delete it or close the program that holds it, then try again");
        return false;
    }
    switch (call_encoder(
        io, choice.outside, argument, choice.timeout_s, [&io] { show_encoder_running(io); },
        reason)) {
    case RunOutcome::ran: break;
    case RunOutcome::interrupted:
        remove_listing(io, reason);
        io.release_directory();
        end_interrupted(io);
        return false;
    case RunOutcome::timed_out:
        show_failure(io, "The encoder took too long", reason, "No include file written");
        return false;
    case RunOutcome::output_too_large:
        io.new_line();  // as for any other listing that is refused
        show_failure(io,
                     "The encoder's listing is larger than " +
                         std::to_string(listing_size_limit / 1024 / 1024) + " MiB",
                     with_encoder_complaint(io, reason), listing_kept(io, "the listing"));
        return false;
    case RunOutcome::not_started:
        show_failure(io, encoder_name(io, choice.outside) + " cannot be started", reason, "");
        return false;
    case RunOutcome::output_not_created: show_no_listing(io, reason); return false;
    }
    if (!listing_present(io)) {
        show_no_listing(io, with_encoder_complaint(io, ""));
        return false;
    }
    io.new_line();
    *listing = read_listing_file(io, listing_file_name);
    if (listing->reason.empty())
        listing->reason = reason;  // why it may be incomplete
    return true;
}

// What the run's encoder made of the message.
struct Encoded {
    Msk144Symbols symbols;  // the frame
    SentMessage sent;  // what the encoder says it sends
    bool encoders_disagree = false;  // the built-in encoder's symbols differ
    bool outside_undefined = false;  // the built-in answer stands in for msk144code's
};

// Why 144 symbols are no MSK144 frame, or empty when they are one.
std::string frame_fault(const Msk144Symbols& symbols)
{
    Msk144Frame frame = msk144_read_frame(symbols, "");
    if (frame.distance == 0)
        return {};
    std::string how_far =
        frame.distance > msk144_searched_distance
            ? "more than " + std::to_string(msk144_searched_distance) + " symbols off any frame"
            : std::to_string(frame.distance) + (frame.distance == 1 ? " symbol" : " symbols") +
                  " off the nearest one";
    return "The encoder's symbols are no MSK144 frame (" + how_far + ")";
}

// Runs the chosen encoder with the argument (encoder_argument), the outside
// one checked by the built-in one unless it was forced; false, having said
// why, when the symbols cannot become an include file.
bool encode(RunServices& io, const EncoderChoice& choice, const std::string& argument,
            Encoded* encoded)
{
    BuiltinEncoding builtin = encode_builtin(io, argument);
    // Where msk144code's answer is not defined, what it prints on a run is
    // not taken: the run gives the built-in encoder's sound answer, the same
    // every time (a forced outside encoder goes unchecked).
    encoded->outside_undefined =
        choice.kind == EncoderKind::outside && !choice.forced && builtin.undefined_outside;
    if (choice.kind == EncoderKind::builtin || encoded->outside_undefined) {
        io.new_line();
        if (!builtin.refusal.empty()) {
            show_failure(io, "The built-in encoder cannot send this message", builtin.refusal,
                         "No include file written");
            return false;
        }
        encoded->symbols = builtin.symbols;
        encoded->sent = builtin.sent;
        return true;
    }
    Listing listing;
    if (!run_outside_encoder(io, choice, argument, &listing))
        return false;
    encoded->sent = read_message_line(listing.lines_before_marker);
    // The rows of a refused listing, made only when one is refused: where it
    // is kept, and what the built-in encoder would do instead.
    auto kept = [&io, &choice] {
        std::string ended = io.last_program_end();
        std::string of_encoder = on_posix(io) ? " of " + io.shown_text(choice.outside) +
                                                    (ended.empty() ? "" : " (" + ended + ")")
                                              : "";
        return listing_kept(io, "the listing" + of_encoder);
    };
    auto builtin_hint = [&builtin] {
        return builtin.refusal.empty()
                   ? "The built-in encoder sends it as \"" + builtin.sent.text + "\" (" +
                         encoder_choice_variable + "=builtin)"
                   : "The built-in encoder cannot send it either: " + builtin.refusal;
    };
    if (is_empty_answer(listing, encoded->sent)) {
        show_failure(io, "msk144code could not pack this text: its frame would decode to nothing",
                     with_encoder_complaint(io, builtin_hint()), kept());
        return false;
    }
    ListingFault fault = check_listing(listing);
    if (fault != ListingFault::none) {
        show_failure(io, describe_fault(fault, listing), with_encoder_complaint(io, listing.reason),
                     kept());
        if (!choice.forced)
            show_note(io, builtin_hint());  // the cross-check, where the outside encoder gave nothing
        return false;
    }
    std::string not_a_frame = choice.forced ? "" : frame_fault(listing.symbols);
    if (!not_a_frame.empty()) {
        show_failure(io, not_a_frame, with_encoder_complaint(io, ""), kept());
        show_note(io, builtin_hint());
        return false;
    }
    // A built-in encoder that refuses what the outside one sends disagrees too.
    encoded->encoders_disagree = !choice.forced && (!builtin.refusal.empty() ||
                                                    builtin.symbols != listing.symbols);
    encoded->symbols = listing.symbols;
    return true;
}

// The run's last row and its key wait, for someone at the keyboard. The
// directory is let go first: a run waiting for it need not wait for this
// key too.
void end_run(RunServices& io, bool wait_for_key)
{
    io.release_directory();
    if (!wait_for_key || !io.has_keyboard())
        return;
    line(io, "Any key to exit ...");
    io.wait_for_key();
}

// A failure before an include file could be written ends the run at once,
// except in a window that closes with the program (started by a
// double-click): there the key wait keeps the reason on the screen.
int failed(RunServices& io, int exit_code = exit_failure)
{
    end_run(io, io.window_closes_at_exit());
    return exit_code;
}

// The include file must not be one of the names of the encoder's files,
// which the encoder fills and the clean-up deletes; false, having said so,
// when it is.
bool apart_from_encoder_files(RunServices& io, const std::string& file,
                              const std::string& shown_file, const std::string& consequence)
{
    std::string reason;
    if (io.apart(file, encoder_output_names, reason))
        return true;
    show_failure(io, shown_file + " cannot be written", reason,
                 consequence + "; remove the link, then try again");
    return false;
}

}  // namespace

int run(const Command& command, RunServices& io)
{
    EncoderChoice choice = choose_encoder(io);
    show_banner(io, builtin_note(choice));
    // Options that cannot be used: a refused command line, with the usage
    // under the reason. (Where the shell split the words it was refused
    // before the run; on Windows the run shows it, in a window that may
    // close with the program.)
    if (!command.reason.empty()) {
        // The reason quotes what was typed: shown as the system shows a name,
        // so no control character of it reaches the console.
        show_failure(io, io.shown_text(command.reason), "", "Nothing was written");
        show_note(io, usage_line());
        return failed(io, exit_usage);
    }
    if (!choice.reason.empty()) {
        show_failure(io, choice.reason, "",
                     choice.refused ? "Move it away, or set " + encoder_choice_variable +
                                          "=builtin; nothing was written"
                                    : "");
        return failed(io);
    }
    if (choice.kind == EncoderKind::outside && choice.outside.empty()) {
        show_encoder_missing(io);
        return failed(io);
    }

    TakenMessage taken = take_message(io, command.message);
    if (!taken.reason.empty()) {
        show_failure(io, taken.reason, taken.system_reason, "Nothing was written");
        return failed(io);
    }
    const std::string& message = taken.message;
    if (!hold_directory(io))
        return failed(io);
    std::string file = output_file(command);
    const std::string shown_file = io.shown_text(file);
    if (!apart_from_encoder_files(io, file, shown_file, "Nothing was changed"))
        return failed(io);
    std::string reason;
    // What a run that was killed left here; no other run is at work now.
    io.remove_stale_temporaries(file);
    if (choice.kind == EncoderKind::builtin)
        remove_listing(io, reason);  // it uses none: one left stays only if it cannot go

    // The message as the encoder gets it, outside or built-in.
    const std::string argument = encoder_argument(message);
    Encoded encoded;
    if (!encode(io, choice, argument, &encoded))
        return failed(io);
    // The encoder ran in this directory: the names are checked again.
    if (choice.kind == EncoderKind::outside && !encoded.outside_undefined &&
        !apart_from_encoder_files(io, file, shown_file, "No include file written")) {
        std::string ignored;
        remove_listing(io, ignored);
        return failed(io);
    }
    if (encoded.encoders_disagree)
        show_row(io, light_red,
                 "The outside encoder disagrees with the built-in one: its symbols are written");
    if (encoded.outside_undefined)
        show_row(io, dark_yellow,
                 "msk144code's answer for this text is not defined: the built-in "
                 "encoder's symbols are written");
    std::string notice = sending_notice(taken.given, argument, encoded.sent);
    if (!notice.empty())
        show_row(io, dark_yellow, notice);

    std::vector<std::string> lines =
        format_lines(command.format, message, encoded.symbols);
    echo_include(io, lines);
    // Standard output that lost text is no success: the earlier include stays.
    if (!io.output_complete(reason)) {
        if (!reason.empty())
            show_failure(io, "Standard output cannot be written", reason,
                         shown_file + " was not written; an earlier one is unchanged");
        if (choice.kind == EncoderKind::outside)
            remove_listing(io, reason);
        return exit_failure;
    }
    // The sound carries the frame's symbols; the other formats, their lines.
    std::string bytes =
        command.format == SymbolFormat::wav
            ? audio_wav_file(audio_modulate(encoded.symbols, command.signal))
            : include_bytes(lines);
    bool stored = io.store(file, bytes, reason);

    colour(io, dark_cyan);
    io.new_line();
    io.new_line();
    if (stored) {
        io.write("Symbols stored in ");
        colour(io, light_cyan);
        io.write(shown_file);
        // The default format's row stays as it always was.
        if (command.format != SymbolFormat::de) {
            colour(io, dark_cyan);
            io.write(" as " + std::string(format_entry(command.format).what));
        }
        io.new_line();
        colour(io, light_grey);
    } else {
        // A store that fails leaves the directory as it was.
        bool earlier = !io.find_file(file).empty();
        show_failure(
            io, shown_file + " was not written" + (earlier ? "; the earlier one is unchanged" : ""),
            reason, "");
    }
    if (choice.kind == EncoderKind::outside) {
        std::string ignored;
        remove_listing(io, ignored);
    }
    // A message typed at the prompt ends with the key wait, as the user is
    // there, and so does a window that closes with the program; a message
    // from the command line or from redirected input is a script's (a
    // Makefile's), and the run ends at once.
    end_run(io, taken.typed || io.window_closes_at_exit());
    if (!io.output_complete(reason)) {
        if (!reason.empty())
            show_failure(io, "Standard output cannot be written", reason, "");
        return exit_failure;
    }
    return stored ? exit_success : exit_failure;
}
