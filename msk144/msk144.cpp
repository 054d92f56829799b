#include "msk144.h"

#include "calls.h"
#include "channel.h"
#include "message.h"
#include "payload.h"
#include "rules.h"

namespace {

// The argument up to a NUL: all the encoder reads (of it, after a leading
// "$DX" word, at most 13 bytes).
std::string read_part(const std::string& argument)
{
    return argument.substr(0, argument.find('\0'));
}

// Text that starts "<CALL CALL>" is msk144code's short form: with RRR or 73
// after it, it becomes 40 symbols; anything else of that shape it cannot
// pack (144 symbols 0).
enum class ShortForm { none, valid, broken };

ShortForm short_form_of(const std::string& text)
{
    if (text.empty() || text[0] != '<')
        return ShortForm::none;
    std::size_t blank = text.find(' ');
    std::size_t close = text.find('>');
    if (blank == std::string::npos || close == std::string::npos || close < blank)
        return ShortForm::none;
    std::string first = text.substr(1, blank - 1);
    std::size_t after = close + 1;
    std::string second = text.substr(blank + 1, close - blank - 1);
    std::string rest = after < text.size() ? text.substr(after) : std::string();
    // msk144code takes the form when the text in the brackets has at least 7
    // characters, whatever they are ("<K1A #BCD> 73"), and the '>' is among
    // the first 32 ("<ABC ABCDEFGHIJKLMNOPQRSTUVWXYZ0> 73" is a bad message).
    bool calls = close >= 8 && close < 32 && !first.empty() && !second.empty();
    // Besides RRR and 73 it takes a few reports, with an R before them or
    // not (measured over -50 .. +50). It does not read the character after
    // the '>' ("<K1A W9X>M73" and "<K1A W9X>R+10" are short forms, "<K1A
    // W9X>73" is not); 73 must end the text, RRR and a report without an R
    // end a word ("<K1A W9X> RRR X", "<K1A W9X> -03 X"; not "<K1A W9X> RRRX"
    // or "<K1A W9X> 73 X"), and what follows an R and a report is not read
    // ("<K1A W9X> R+13XY"): rule C3.
    static const char* const reports[] = {"+00", "+03", "+06", "+10", "+13", "+16", "-03"};
    std::string read = rest.size() > 1 ? rest.substr(1) : std::string();
    auto ends_word = [&read](std::size_t n) { return read.size() == n || read[n] == ' '; };
    bool ending = read == "73" || (read.compare(0, 3, "RRR") == 0 && ends_word(3));
    for (const char* report : reports) {
        ending = ending || (read.compare(0, 3, report) == 0 && ends_word(3)) ||
                 (read.size() >= 4 && read[0] == 'R' && read.compare(1, 3, report) == 0);
    }
    if (calls && ending)
        return ShortForm::valid;
    return ShortForm::broken;
}

// Whether the first word (after any blanks) starts with "$DX", in any case.
bool starts_with_dx_word(const std::string& given)
{
    std::size_t first = given.find_first_not_of(' ');
    return first != std::string::npos && given.size() - first >= 3 && given[first] == '$' &&
           (given[first + 1] == 'D' || given[first + 1] == 'd') &&
           (given[first + 2] == 'X' || given[first + 2] == 'x');
}

// A message whose first word starts with "$DX" loses that word once
// msk144code has read it; a message of that one word is sent empty.
std::string without_dx_word(const std::string& given)
{
    if (!starts_with_dx_word(given))
        return given;
    std::size_t blank = given.find(' ', given.find_first_not_of(' '));
    return blank == std::string::npos ? std::string() : given.substr(blank + 1);
}

// What msk144code answers for texts it never packs, an '@' first or its own
// option -t, put into out; false for other texts.
bool answered_before_packing(const std::string& given, Msk144Encoding& out)
{
    if (!given.empty() && given[0] == '@') {
        out.rule = rule_at_sign_first;
        out.listed = Msk144Listed::withheld;
        out.undefined = true;
        out.refusal = "a message that starts with '@' cannot be sent";
        out.changed = true;
        return true;
    }
    if (given.rfind("-t", 0) == 0) {
        // msk144code takes it for its own option and lists its examples
        // instead (this tool upper-cases messages, so it never passes one).
        out.rule = rule_option_word;
        out.listed = Msk144Listed::no_symbol_lines;
        out.refusal = "msk144code takes a message that starts with \"-t\" for its own option";
        out.sent_text = "CQ K1ABC FN42";
        out.type = "1.";
        out.type_name = "Standard msg";
        return true;
    }
    return false;
}

// Where msk144code's answer is not defined, the frame that decodes to what
// was typed: the text as free text when every character of it that free
// text carries is in that alphabet, a refusal otherwise. Never a payload of
// 0, nor a frame that decodes to nothing.
void sound_answer(const std::string& text, bool leading_blank, const char* rule,
                  Msk144Encoding& out)
{
    out.rule = rule;
    out.undefined = true;
    // Free text carries the first free_text_limit characters.
    std::string sent = text.substr(0, free_text_limit);
    bool sendable = false;
    for (char c : sent)
        sendable = sendable || (c != ' ' && !outside_free_text(c));
    if (!sendable) {
        out.listed = Msk144Listed::withheld;
        out.refusal = "nothing of this text can be sent";
        out.changed = true;
        return;
    }
    if (sent.find_first_not_of(free_text_alphabet) != std::string::npos) {
        out.listed = Msk144Listed::withheld;
        out.refusal = "no packing of this text is defined, and free text carries only A-Z, 0-9, "
                      "blank and + - . / ?";
        out.changed = true;
        return;
    }
    Packed packed = pack_free_text(text);
    Unpacked unpacked = unpack_message(packed.bits, packed.known);
    bool nothing = rule == rule_payload_zero || rule == rule_decodes_to_nothing ||
                   rule == rule_no_blank_read;
    out.note = nothing ? "as free text: msk144code's frame for it decodes to nothing"
                       : "as free text: msk144code's packing of it is not defined";
    out.symbols = channel_symbols(packed.bits);
    out.sent_text = unpacked.text;
    out.changed = leading_blank || unpacked.text != text;
    out.type = unpacked.type;
    out.type_name = unpacked.type_name;
}

// msk144code's answer for a text of the short form's shape it cannot pack:
// 144 symbols of 0 and "*** bad message ***".
void bad_message(Msk144Encoding& out)
{
    out.rule = rule_short_form_broken;
    out.refusal = "msk144code cannot pack a text of this shape (\"*** bad message ***\")";
    out.symbols = Msk144Symbols{};
    out.sent_text = "*** bad message ***";
    out.changed = true;
}

}  // namespace

Msk144Symbols msk144_empty_frame()
{
    return channel_symbols(PayloadBits{});
}

Msk144Symbols msk144_channel_constant()
{
    return msk144_empty_frame();
}

Msk144Symbols msk144_channel_column(int bit)
{
    return frame_of_words(channel_columns[bit]);
}

Msk144Encoding msk144_encode(const std::string& argument)
{
    std::string given = read_part(argument).substr(0, message_limit);
    Msk144Encoding out;
    if (answered_before_packing(given, out))
        return out;
    std::string text = normalized_text(given);
    // All that msk144code reads is one word: it sends telemetry of 0, unless
    // the word starts with "$DX", which it then keeps, and sends as free text.
    bool one_word_read = given.size() == message_limit && given.find(' ') == std::string::npos;
    if (one_word_read && !starts_with_dx_word(given)) {
        sound_answer(text, false, rule_no_blank_read, out);
        return out;
    }
    // A dropped leading blank counts as a change; blanks elsewhere do not.
    bool leading_blank = !given.empty() && given[0] == ' ' && !text.empty();
    std::string without_dx = one_word_read ? given : without_dx_word(given);
    std::string packed_text = normalized_text(without_dx);
    if (without_dx != given)
        out.rule = rule_dx_word_dropped;
    if (one_word_read)
        out.rule = rule_dx_word_kept;
    // msk144code looks for the short form before it drops a "$DX" word.
    ShortForm short_form = short_form_of(text);
    Packed packed = pack_message(packed_text);
    // A text of the short form's shape it cannot pack is a bad message even
    // where the packing would stop ("<K1A W9X> +333") or leave its fields
    // unset ("<K1A G4ABC/P> 570012 JO62QM").
    if ((packed.outcome == PackOutcome::stopped || packed.outcome == PackOutcome::undefined) &&
        short_form == ShortForm::broken) {
        bad_message(out);
        return out;
    }
    if (packed.outcome == PackOutcome::stopped) {
        out.rule = packed.rule;
        out.listed = Msk144Listed::no_symbol_lines;
        out.refusal = "msk144code stops on this text before it gives any symbols";
        return out;
    }
    if (packed.outcome == PackOutcome::undefined) {
        sound_answer(packed_text, leading_blank, packed.rule, out);
        return out;
    }
    if (packed.bits == PayloadBits{}) {
        sound_answer(packed_text, leading_blank, rule_payload_zero, out);
        return out;
    }
    Unpacked unpacked = unpack_message(packed.bits, packed.known);
    if (short_form == ShortForm::none && (unpacked.text.empty() || unpacked.text == "<...>")) {
        sound_answer(packed_text, leading_blank, rule_decodes_to_nothing, out);
        return out;
    }
    if (short_form == ShortForm::valid) {
        // Sent as a 40-symbol short form; the tool cannot send that, and only
        // the count of its symbols is reproduced here, not their values.
        out.rule = rule_short_form;
        out.refusal = "msk144code sends this text as a 40-symbol short form, not as a 144-symbol "
                      "frame";
        out.listed = Msk144Listed::short_form;
        out.sent_text = packed_text;
        out.changed = packed_text != text || leading_blank;
        out.type_name = "Sh msg";
        return out;
    }
    if (short_form == ShortForm::broken) {
        bad_message(out);
        out.type = unpacked.type;
        out.type_name = unpacked.type_name;
        return out;
    }
    if (packed.rule && out.rule.empty())
        out.rule = packed.rule;
    out.symbols = channel_symbols(packed.bits);
    out.sent_text = unpacked.text;
    if (unpacked.cut && out.rule.empty())
        out.rule = rule_decoded_cut;
    out.changed = leading_blank || unpacked.text != text;
    out.type = unpacked.type;
    out.type_name = unpacked.type_name;
    if (out.rule == rule_dx_word_dropped && leading_blank) {
        // After blanks msk144code's listing names the type of the text with
        // its "$DX" word, whatever it packed.
        Packed labelled = pack_message(text);
        Unpacked label = unpack_message(labelled.bits, labelled.known);
        out.type = label.type;
        out.type_name = label.type_name;
    }
    return out;
}
