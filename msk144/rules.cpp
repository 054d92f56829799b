#include "rules.h"

namespace {

// Where each rule was measured. The comparison (tests/encoder/compare.py
// --rules) runs every example through msk144code again on each test run.
constexpr const char* here =
    "msk144code EXAMPLE, wsjtx 2.6.1+repack-1, Debian 12, Linux 7.3.0, AMD EPYC, 2026-12-24";
constexpr const char* here_valgrind =
    "msk144code EXAMPLE, plain and under valgrind --tool=memcheck (the answers differ), wsjtx "
    "2.6.1+repack-1, Debian 12, Linux 7.3.0 and 6.18.44, AMD EPYC, 2026-12-24";
constexpr const char* here_full =
    "msk144code EXAMPLE, messages of up to 37 characters, wsjtx 2.6.1+repack-1, Debian 12, "
    "Linux 7.3.0, AMD EPYC, 2027-01-01";
constexpr const char* here_swept =
    "msk144code EXAMPLE and a sweep of its class (the calls' lengths, what is glued on, "
    "what comes before and after), each text three times and under valgrind "
    "--tool=memcheck (the answer defined), wsjtx 2.6.1+repack-1, Debian 12, Linux 7.3.0, "
    "AMD EPYC, 2027-01-01";
constexpr const char* here_painted =
    "msk144code EXAMPLE and a sweep of its class, each text eight times, with its stack "
    "painted with five patterns before it starts, its heap perturbed with five "
    "(glibc.malloc.perturb), environments of three sizes and under valgrind "
    "--tool=memcheck: the same listing every time. Valgrind reports the same five uses of "
    "unset memory for every frame that holds the hash 0 of no call msk144code knows (C16's "
    "example too) and one for any text, none of them reaching the listing. wsjtx "
    "2.6.1+repack-1, Debian 12, Linux 7.3.0, AMD EPYC, 2027-01-01";
// For rules measured with ft8code as well as msk144code, and on both kernels. The rows that cite
// it are all of the compatible kind.
constexpr const char* earlier =
    "msk144code EXAMPLE and ft8code EXAMPLE, wsjtx 2.6.1+repack-1, Debian 12, Linux 6.18.44, "
    "AMD EPYC; again on Linux 7.3.0, 2026-12-24";

}  // namespace

const Rule rules[] = {
    {rule_roundup_unfilled, RuleKind::undefined, "K1A W9X R AA",
     "A roundup-shaped exchange msk144code cannot fill, after calls of rule C84's shape too "
     "(\"<AB/>K1AB AB1CDE R SA00\", \"W9XYZ </>K1AB R 579\"): by machine it sends free text, "
     "a payload of 0 or no symbols. So too two calls, one of them in brackets (\"<K1A W9X/P R "
     "73\"), then R and one word, that no standard message takes; and CQ, '/' and a "
     "standard call (after a short prefix too), a bracket left open, R and one word (\"CQ "
     "/K1A <K1A R FN42\", \"CQ MF/K1ABC <K1A R -05\"); and CQ, a slash modifier (after a "
     "short prefix too), a call in closed brackets and two words "
     "(\"CQ MF/K1ABC <K1ABC/R> R FN42\": payload 0 or free text from run to run, 4 reports "
     "of unset values under valgrind against every run's 1, \"R -05\" 51); and \"TU;\", two "
     "calls the roundup takes (compound, /R or /P ones too) and one word: \"TU; K1ABC "
     "KA1ABC/P 73\" stops, or is a roundup, by run (\"TU; K1ABC <W9XYZ> 73\" is free text). "
     "Sent as free text.",
     here_valgrind},
    {rule_fields_left_empty, RuleKind::undefined, "K1A/P W9XY Z",
     "Two plain calls, one compound, that no standard message takes (or CQ, a slash and a "
     "standard call before one, a short prefix before the slash too: \"CQ MF/K1ABC DL1XYZ "
     "FN4\"): msk144code sends a "
     "nonstandard-call frame whose fields it never set (\"<...>\", or leftovers). Sent as free "
     "text.",
     here_valgrind},
    {rule_at_sign_first, RuleKind::undefined, "@1000",
     "A text that starts with '@': msk144code prints symbols from unset memory ('*' among "
     "them, or 40), different from run to run. Refused.",
     here},
    {rule_payload_zero, RuleKind::undefined, "!!!",
     "A packing that would leave the payload 0, which decodes to nothing (msk144code sends "
     "free text of blanks alone, or \"failed unpack\"). Refused.",
     here},
    {rule_decodes_to_nothing, RuleKind::undefined, "<> -50",
     "A packing whose text decodes to nothing, an empty text or the unnamed hash \"<...>\" "
     "alone (msk144code sends telemetry of 0 for \"0\", \"+0\" and \"$DX\", a "
     "nonstandard-call frame of the hash 0 for \"<> -50\" and \"<...> +30\", a roundup frame "
     "its listing shows as \"failed unpack\" for a report of 5x9 it cannot read beside a "
     "serial number or a state, \"K1A G4ABC 579X MA\", every run alike). Sent as free "
     "text; refused when nothing of it can be sent.",
     here_full},
    {rule_no_blank_read, RuleKind::undefined, "K1ABC/K1ABC/K1ABC/K1ABC/K1ABC/K1ABC/A",
     "A text with no blank in the 37 characters msk144code reads: it sends telemetry of 0, "
     "which decodes to an empty text, whatever the characters. Sent as free text (its first "
     "13).",
     here_full},
    {rule_dx_word_dropped, RuleKind::compatible, " $DX K1A W9X",
     "A first word that starts with \"$DX\" (any case, after any blanks) is dropped from the "
     "37 characters read; after blanks the listing names the type of the text with the word, "
     "whatever was packed.",
     here},
    {rule_modifier_unread, RuleKind::undefined, "CQ ;317 5B4AB",
     "CQ, a modifier of three digits and one other character that msk144code reads as a "
     "number (rule C14), where the reading finds no value (a ',' or ';' first, \"12*\"), and "
     "a standard call: msk144code sends the number it never set (\"CQ 000\", \"CQ APOO\" from "
     "run to run). Sent as free text.",
     here_full},
    {rule_prefixed_call_after_cq_word, RuleKind::undefined, "CQ K1ABC FN42/W9XYZ",
     "CQ, one word and a last word of a prefix of one to five letters and digits, a '/' and "
     "a standard call of four to six characters (\"CQ DX K1/W9XYZ\", \"CQ QUCOP "
     "CM52/RI7OZK\"): msk144code reads memory it never set (valgrind: 929 reports against "
     "the 1 of every run) and sends free text or a standard message from run to run. Sent "
     "as free text.",
     here_valgrind},
    {rule_dx_word_kept, RuleKind::compatible, "$DX1111111111111111111111111111111111",
     "A first word \"$DX\" with no blank in the 37 characters read is kept: the text is "
     "sent as free text (\"DX1111111111\").",
     here_full},
    {rule_mixed_suffixes, RuleKind::compatible, "K1A/R W9X/P RR73",
     "A /R on one call of a standard message and a /P on the other, and a grid, a report, "
     "RRR, RR73 or 73 after them: type 2, both calls /P (\"K1A/P W9X/P RR73\"); without "
     "such a word, rule U2.",
     here_full},
    {rule_long_call_cut, RuleKind::compatible, "<Z9UHZ> 5OTT1RZTCG09",
     "A call of more than 11 characters: no call of a standard message, in brackets or not; "
     "as the nonstandard call it is sent as its first 11 (\"<Z9UHZ> 5OTT1RZTCG0\"); as the "
     "hashed call it shows as its first 13 characters with the '<' (\"A1 <<ABCDEFGHIJK\").",
     here_full},
    {rule_cq_modifier_hashed_call, RuleKind::compatible, "CQ DX <K1ABC/P> FN42",
     "CQ, a modifier, a call in brackets and a grid or report: a standard message with the "
     "hashed call, where the call is one msk144code hashes after CQ and a modifier (a "
     "standard call with its digit second and a suffix, or a prefix of one or two "
     "characters); with any other call in the brackets, free text (\"CQ DX <K1ABC> FN42\"). "
     "msk144code judges the word without its first and last character, so what follows the "
     "'>' counts (rule C43); a /R or /P there sets the call's bit (rule C18: \"CQ DX "
     "<K1ABC/P>/R FN42\" is type 1 with the /R, \"CQ DX <K1ABC/P>/X FN42\" without). "
     "After a modifier with a '/' in it that is no slash modifier (rule C73), R and a word "
     "after the call make free text, in closed brackets or a bracket left open (\"CQ "
     "MF/K1AB <J5CQ/P> R FN42\", \"CQ AB/CD <K1ABC/P R -05\"; the same without the R: rule "
     "C43); after a slash modifier, rule U1. Measured on 1,188 texts, eleven modifiers, "
     "nine calls, twelve endings; stable, and the same under valgrind --tool=memcheck.",
     here_full},
    {rule_cq_modifier_bracket, RuleKind::compatible, "CQ DX <K1AB/PQR>",
     "CQ, a modifier and a compound call in brackets that msk144code hashes there (a "
     "standard call with its digit second and a suffix of up to three characters, shorter "
     "than it; cut before its '>', one character more, or a standard call after a shorter "
     "prefix, \"CQ DX <AB/'K1AB\" too): the nonstandard-call form, \"CQ_\" and the "
     "modifier as the plain call, printed \"CP/DX <K1AB/PQR>\"; any other call in the "
     "brackets makes free text (\"CQ DX <K1A/PQR>\", \"CQ DX <AB/K1ABC>\"). A closed bracket "
     "is judged by the word without its first and last character, what follows the '>' too: "
     "\"<K1ABC/P>/X\" passes as K1ABC/P>/, \"<W9B/AM>/P\" does not (free text), though the "
     "call hashed is the one between the brackets; a '+', '-', '.' or '?' anywhere in the "
     "word makes free text, its last character too (\"CQ DX <K1ABC/P>? FN42\", \"CQ 123 "
     "<K1ABC/P>/+ FN42\", \"CQ DX <K1ABC/P>.\"; measured on 14 characters after the '>' "
     "and 5 calls, after CQ DX and CQ 123).",
     here_full},
    {rule_cq_third_word_dropped, RuleKind::compatible, "CQ FADWD FN42",
     "CQ, a nonstandard call and a third word: the nonstandard-call form of CQ and the call, "
     "the third word dropped (\"CQ FADWD\"); where the third word is a compound call, free "
     "text (\"CQ FADWD K1ABC/P\", \"CQ FADWD AB/K1A\"), a call of rule C21 with its suffix "
     "too (\"CQ FADWD ]K1ABC/P\", \"CQ FADWD >K1AB/AB\"; \"CQ FADWD >K1/AB\" drops it; "
     "measured on 72 texts of 24 such words after three calls).",
     here_full},
    {rule_cq_letters_suffix, RuleKind::compatible, "CQ A/P V51B",
     "A CQ modifier of up to four characters without a digit, ending in /R or /P: its /R or "
     "/P sets the first call's bit (\"CQ A/P V51B\" is type 2); the listing prints the "
     "modifier, which holds a blank where the '/' was, as QU1RK with the suffix after it "
     "(\"QU1RK/P V51B\").",
     here_full},
    {rule_odd_first_character, RuleKind::compatible, "K1ABC #A1BC",
     "A call that starts with '/' or another character outside the free-text alphabet, a "
     "letter and a digit after it, is packed as a standard call of its first six characters "
     "(seven after a '/'), that character counting -1: the number lands among the hashes or "
     "the tokens, printed <...> (\"K1ABC <...>\"); a '+', '-', '.' or '?' anywhere in it "
     "makes it no call.",
     here_full},
    {rule_slash_second_call, RuleKind::compatible, "S/J/7QH W9X",
     "After a prefix, a call with its '/' second is a standard call, the '/' counting -1 "
     "(\"S/J/7QH\" is IZ7QH).",
     here_full},
    {rule_odd_second_character, RuleKind::compatible, "K'1AB W9X",
     "A character outside the free-text alphabet second in a call, after a letter and before "
     "the digit, counts -1 (\"K'1AB\" is JZ1AB).",
     here_full},
    {rule_lone_slash_dropped, RuleKind::compatible, "KA1ABC/ W9X",
     "A lone '/' after a standard call of six characters is dropped (\"KA1ABC W9X\"; after a "
     "shorter call the word makes no call); so too after six characters of a call that "
     "starts with a character outside the alphabet (\"]K1ABC/ W9XYZ RR73\" is \"<...> W9XYZ "
     "RR73\").",
     here_full},
    {rule_open_bracket_hash_zero, RuleKind::compatible, "K1A <W9X FN42",
     "A call in a bracket left open, shaped like a standard call with the '<' among its "
     "characters (or a compound call of one), is sent as the hash 0, printed <...> (\"K1A "
     "<...> FN42\"), a /R or /P at its end after one '/' or more its suffix where what "
     "follows the first '/' is shorter than what comes before it, the '<' counted, and holds "
     "no sign (\"K1A <K1ABC//P FN42\" and \"QRZ <Y7XN/GM/P R-12\" are type 2; \"K1ABC "
     "<K1A/XY/P FN42\" and \"K1ABC <K1A////P FN42\" nonstandard-call messages: measured on "
     "230 brackets of calls of two to six characters before suffixes of none to four "
     "characters and one to five '/', and 12,000 random ones in eleven contexts); after a "
     "prefix and \"//\" the call has its digit second, a Q first too (\"K1ABC <A//Q1AB "
     "FN42\" is \"K1ABC <...> FN42\", \"<MY0//YJ2I W9XYZ RR73\" a nonstandard-call "
     "message); a sign in a prefix no longer than the call makes no such call (\"K1ABC "
     "<L?/X1R FN42\", \"TU; K1ABC <E+I3/F3DZV 579 MA\"); so too as a call of a field-day or roundup message (\"<K1AB W9XYZ 6A "
     "WI\" is \"<...> W9XYZ 6A WI\", \"G4ABC/P> <K1A 579 MA\" \"<...> <...> 579 MA\"), "
     "where an exchange msk144code cannot fill is rule U1 (\"G4ABC/P> <K1A 570012 "
     "JO62QM\" stops or is free text, from run to run).",
     here_full},
    {rule_name_to_bracket, RuleKind::compatible, "CQ <ABCDE>F K1A",
     "A hashed call with a '>' in it is kept for the decoded text up to that '>': the listing "
     "names it, so cut, where the hash of the cut call is the hash sent (\"<CQ_<ABCDE> K1A\"; "
     "\"CQ <K0> K1A\" shows <...>).",
     here_full},
    {rule_cq_slash_roundup, RuleKind::compatible, "CQ /K1A K1ABC 579 MA",
     "CQ, a '/' and a standard call, a call and a roundup exchange whose report is a number: "
     "a roundup message, \"CQ_\" and the modifier hashed as its first call (\"<CQ_/K1A> "
     "K1ABC 579 MA\"; an R before the report too, and a modifier of a short prefix, a '/' "
     "and a standard call that rule C73 reads: \"CQ A/K1AB K1ABC R 579 MA\"); with other "
     "words after the call, rule U1.",
     here_full},
    {rule_contest_slash_call_hashed, RuleKind::compatible, "/H7INDN W9X 6A WI",
     "In a field-day or roundup exchange a call of a '/' and six characters (a letter, a "
     "digit, letters) is sent as its hash, named again (\"</H7INDN> W9X 6A WI\"); a shorter "
     "one as the number of a standard call, the '/' counting -1 (\"/H7IND W9X 6A WI\" shows "
     "<...>); a longer one makes free text.",
     here_full},
    {rule_option_word, RuleKind::compatible, "-t",
     "A text that starts with \"-t\" is msk144code's own option: it lists examples, no "
     "symbols. Refused.",
     earlier},
    {rule_short_form, RuleKind::compatible, "<K1A W9X> RRR",
     "Two calls in one pair of brackets, then RRR, 73 or one of a few reports: msk144code "
     "sends a 40-symbol short form. It does not read the character after the '>' (\"<K1A "
     "W9X>M73\", \"<K1A W9X>R+10\"); 73 ends the text, RRR and a report without an R end a "
     "word (\"<K1A W9X> RRR X\"; \"<K1A W9X> RRRX\" and \"<K1A W9X> 73 X\" are bad "
     "messages), and after an R and a report nothing is read (\"<K1A W9X> R+13XY\"): "
     "measured on 2,000 texts of that shape. Refused.",
     earlier},
    {rule_short_form_broken, RuleKind::compatible, "<K1A W9X> -05",
     "Two calls in one pair of brackets and anything else, or their '>' beyond the 32nd "
     "character (\"<ABC ABCDEFGHIJKLMNOPQRSTUVWXYZ0> 73\"): \"*** bad message ***\", 144 "
     "symbols of 0. Refused.",
     earlier},
    {rule_report_beyond_field, RuleKind::compatible, "K1A W9X +333",
     "A report beyond the 15-bit field: msk144code stops. Refused.", earlier},
    {rule_field_day_class, RuleKind::compatible, "K1A W9X 6I WI",
     "A field-day class after H: msk144code stops. Refused.", earlier},
    {rule_section_after_two_digits, RuleKind::compatible, "K1A W9X 55 AK",
     "A field-day section after a number whose digits but the last make a count of 1 to 32 "
     "(10 to 329, leading zeros aside: \"010\", \"329\"), beside any two calls a field "
     "day takes, in brackets too (\"<K1A/7> <K1ABC/R> 27 NL\"): msk144code stops. Refused.",
     here_full},
    {rule_prefix_of_four, RuleKind::compatible, "ABCD/L6UP 0",
     "A prefix of four characters or more, no longer than the call after it, in a word of 11 "
     "at most: dropped in a standard message (\"VP2E/NV1A G4A\" is NV1A G4A, \"ABCDE/K1ABC "
     "W9X\" K1ABC W9X; \"ABCDE/K1AB W9X\" is free text); a prefix of four before a call of "
     "four or more and a power stops msk144code (refused); a prefix longer than the call "
     "makes no call (\"ABCD/K1A 5\" is free text).",
     earlier},
    {rule_hashed_call_before_suffix, RuleKind::compatible, "<K1AB/QRP> 7",
     "A hashed call of four, its digit second, before a suffix of four and a power: "
     "msk144code stops. Refused.",
     earlier},
    {rule_prefix_below_zero, RuleKind::compatible, ")/K1AB 0",
     "A prefix whose base-36 number falls below 0 (a character outside the alphabet counting "
     "-1) before a power: msk144code stops. Refused.",
     earlier},
    {rule_hashed_prefix, RuleKind::compatible, "<AB/K1AB 5",
     "A bracket cut before its '>' as the prefix of a call of four or more and a power: "
     "msk144code stops. Refused.",
     earlier},
    {rule_cq_underscore, RuleKind::compatible, "CQ_TEST K1ABC",
     "A first word \"CQ_\" and a modifier is read as CQ and that modifier (\"CQ_\" alone as "
     "an empty one: the hashed call <CQ_>).",
     here},
    {rule_signed_telemetry, RuleKind::compatible, "-056803E",
     "A sign before hex digits: read right-aligned in 18 places as three signed numbers of "
     "six places; a sign alone in its six, or a number below 0, makes free text (\"+CCC097\", "
     "\"-1\"), else telemetry of the digits.",
     here},
    {rule_two_suffixes, RuleKind::compatible, "8R1A/R/P FY5A",
     "A call with two suffixes of /R and /P: the last one counts; so does a /R or /P that "
     "ends a call whose suffix is dropped (the part after its first '/' shorter than the "
     "call: \"K1ABC//R/P\", \"K1ABC/X/P\" and \"K1ABC///P\" are K1ABC/P; \"K1AB//R/P\" and "
     "\"K1ABC/XYZ/P\" make no call).",
     here},
    {rule_unnamed_hash, RuleKind::compatible, "AB1CD <...> R",
     "The call \"<...>\" (what a listing prints for a hash it cannot name) beside a "
     "nonstandard call is the hash 0; cut before its '>' it is hashed as it stands.",
     here},
    {rule_suffix_of_four, RuleKind::compatible, "W9XYZ/QRPP 5",
     "A suffix of four characters: after a call of five before a power msk144code stops "
     "(refused); in a standard message it is dropped after a longer call (\"KA1ABC/ABCD W9X\" "
     "is KA1ABC W9X), after a call of four it makes no compound call (\"JA1Z/QRPP K1A\" is "
     "free text); a suffix of five or more makes none anywhere (\"K1ABC/ABCDE W9XYZ 6A WI\" "
     "is free text).",
     here},
    {rule_cq_sign_modifier, RuleKind::compatible, "CQ +340 K1A",
     "A CQ modifier of three digits and one other character that is neither letter nor digit: "
     "its first three characters read as a number as Fortran's list-directed input reads "
     "them (\"+340\" is CQ 034, \"226<\" CQ 226, \"33/0\" CQ 033, \"1*23\" CQ 002; \"-340\" "
     "lands below the CQ numbers, among the standard calls); where that reading fails "
     "msk144code stops (\"CQ ?427 A61A\", \"CQ 5<93 YO3A\"; rule U7 where it finds no value).",
     here_full},
    {rule_suffix_after_brackets, RuleKind::compatible, "<K1ABC>/P A0A",
     "A /R or /P after the brackets of a hashed call is its suffix (\"K1A <K1ABC>/P FN42\" is "
     "type 2), in a word of 13 characters at most (\"K1A <ABCDEFGHIJ>/P FN42\" is type 1); "
     "after CQ, of a modifier hashed with \"CQ_\" a /R or /P that ends the first 13 "
     "characters of \"CQ_\" and the modifier counts (\"CQ <J5CQ/P>/PQ K1ABC\" is type 2, "
     "\"CQ <K1ABC/P>/R K1ABC\" has no /R).",
     here},
    {rule_open_bracket_runs_on, RuleKind::compatible, "CQ DX <K1A X",
     "CQ, a modifier, a bracket left open and one word more: where a call with its digit "
     "second (a Q first too) stands in the bracket without a '/', the word, whatever it is, "
     "is dropped (\"CQ DX <K1A SA00\" is \"CP/DX <K1A>\"); so too after a '/' and a call "
     "(\"CQ DX </K1A R\").",
     here},
    {rule_odd_prefix, RuleKind::compatible, "DE ,/K1A FN42",
     "A character outside the free-text alphabet before a '/' is a prefix like any other, "
     "dropped before a standard call (elsewhere such a character first makes the call a "
     "number of its own, counting -1); so is a longer prefix that starts with one, before a "
     "standard call no shorter than it, in a word of 11 characters at most, in a standard "
     "message (\">O8/K1ABC W9XYZ RR73\" and \"W9XYZ >O8/K1ABC RR73\" are K1ABC and W9XYZ, "
     "\"]AB/KA1ABC W9XYZ RR73\" KA1ABC W9XYZ; \">O8AB/KA1ABC\" and a sign in the prefix, "
     "\">O./K1ABC\", make no call); in a field-day or roundup message such a call is hashed "
     "whole (\"]AB/K1ABC W9XYZ 6A WI\" is \"<]AB/K1ABC> W9XYZ 6A WI\", \">O8/K1ABC W9XYZ R "
     "579 MA\" \"<...> W9XYZ R 579 MA\", the name cut at the '>'). Measured on 256 texts of "
     "eight prefixes of one to five characters, six calls, both places, each type.",
     here},
    {rule_odd_call_suffix, RuleKind::compatible, "]K1AB/ABC A1B",
     "A call that starts with a character outside the free-text alphabet (a number of its "
     "own, counting it -1) may have a suffix after a '/': it is dropped, and a /R or /P that "
     "ends the word counts (\"]K1AB/R//P\" is /P), where the suffix is shorter than the "
     "call and of four characters at most (\"]K1A/ABCD\" makes free text); before a power, the suffix goes in the suffix "
     "field; in a field-day, roundup or DXpedition exchange the word is hashed whole "
     "(\"<]K1AB/AB> W9XYZ 6A WI\") where rule C64 does not read it. Such a "
     "call is kept among the calls named by their hash: a hashed call of the same hash shows "
     "as it (\"<<K1A> ;K1A\" shows <;K1A>).",
     here},
    {rule_prefix_before_open_bracket, RuleKind::compatible, "PJ4/<K1A 32",
     "A prefix before a call cut before its '>', and a power: the call goes as the hash 0 "
     "(printed <...>).",
     here},
    {rule_slash_modifier_open_bracket, RuleKind::compatible, "CQ /K1A <K1A",
     "CQ, a modifier with a '/' in it (\"/K1A\", \"A/K1AB\", \"A/P\"), and a bracket left "
     "open around a call with its digit second, or another that msk144code hashes after a "
     "modifier (rule C43), and one word more or none: the nonstandard-call form of CQ and a modifier, the word dropped "
     "(\"CP//K1A <K1A>\"; \"CQ /K1A <AB/PA3XYZ JO22\" is \"CP//K1A <AB/PA3XYZ>\"); so too "
     "a closed bracket around such a call (\"CQ /K1A <K1ABC/P> FN42\"), where RRR, RR73 or "
     "73 as the word is kept (\"CQ /K1A <K1ABC/P> 73\" is \"CP//K1A <K1ABC/P> 73\").",
     here},
    {rule_report_to_separator, RuleKind::compatible, "DE BW0G -9/5Y",
     "A report is read as a number up to a '/', ',' or ';' (\"-09\").", earlier},
    {rule_report_beyond_range, RuleKind::compatible, "K1A W9X -51",
     "A report beyond -50 .. +49 goes into the 15-bit field as it comes: among the grids "
     "(\"RR84\") or as another report; beyond the field msk144code stops (rule C5).",
     earlier},
    {rule_call_grid_power, RuleKind::compatible, "K1A FN42 37",
     "A call of 3 to 6 characters, a grid and a power of one or two digits: type 0.6, the "
     "power as the nearest of 19 levels, named \"Undefined type\" in the listing (a call of "
     "7 or more makes no such message: \"AB1CDEF FN42 7\" is free text).",
     earlier},
    {rule_compound_power, RuleKind::compatible, "DY/L6UP 73",
     "A compound call and a power: type 0.6 with the prefix or suffix in a field of its own.",
     earlier},
    {rule_slash_modifier, RuleKind::compatible, "CQ /K1A W9X",
     "CQ and a modifier of a '/' and three to six characters: the modifier is sent as a call "
     "of its own in place of CQ (\"K1A W9X\"), hashed where it is no standard call.",
     earlier},
    {rule_cq_modifier_hashed, RuleKind::compatible, "CQ X1 K1ABC",
     "A CQ modifier that is neither three digits nor up to four letters: \"CQ_\" and the "
     "modifier, hashed (\"<CQ_X1> K1ABC\").",
     earlier},
    {rule_grid_first_in_word, RuleKind::compatible, "CQ K1A FN42AB",
     "A last word that starts with a grid is that grid (a subsquare is dropped; so is what "
     "follows a '/', \"CQ N3PG NK46/\" is CQ N3PG NK46), and a lone R before it is kept "
     "(\"K1ABC W9XYZ R FN42AB\" is K1ABC W9XYZ R FN42).",
     earlier},
    {rule_lone_r_dropped, RuleKind::compatible, "K1A W9X R 73",
     "A lone R before anything but a word that starts with a grid is dropped (\"K1A W9X "
     "73\").",
     earlier},
    {rule_serial_as_state, RuleKind::compatible, "W9XYZ K1ABC 579 8001",
     "A roundup serial number from 8001 on is the state, province or numbered entity (X01 "
     "to X99) of that number in the exchange field (\"579 AL\").",
     here_full},
    {rule_serial_beyond_field, RuleKind::compatible, "W9XYZ K1ABC 579 8192",
     "A roundup serial number beyond the 13-bit field: msk144code stops. Refused.", here_full},
    {rule_dxpedition_minus_99, RuleKind::compatible, "K1ABC RR73; W9XYZ <KH7Z> -99",
     "A DXpedition report of -99, which msk144code takes for no number: free text (-98 and "
     "-100 are -30 dB).",
     here_full},
    {rule_telemetry_first_18, RuleKind::compatible, "123456789ABCDEF012XYZ",
     "A word of more than 18 characters whose first 18 are telemetry is sent as the telemetry "
     "of those 18; the rest is not read (\"1234567890ABCDEF012\" is 1234567890ABCDEF01).",
     here_full},
    {rule_decoded_cut, RuleKind::compatible, "S02LLC/P RR73; F/K71W <ZL7/UT7SOG> -5",
     "The listing's Decoded column holds 37 characters: a longer decoded text is cut there "
     "(\"<S02LLC/P> RR73; <F/K71W> <ZL7/UT7SOG\").",
     here_full},
    {rule_eu_vhf_exchange_range, RuleKind::compatible, "<PA3XYZ> <DL1ABC> 520000 JO62QM",
     "An EU VHF exchange of six digits below 520001 or above 594095 msk144code takes for "
     "none: free text (\"520001\", \"594095\" and \"530000\" are sent, a serial above 2047 "
     "as 2047). Zeros before the digits are dropped, as msk144code reads a number "
     "(\"0570012\" and \"000570012\" are 570012; \"057001\" and \"0000012\" make free "
     "text).",
     here_full},
    {rule_eu_vhf_empty_call, RuleKind::compatible, "<> <DL1ABC> 570012 JO62QM",
     "An EU VHF call that is empty, cut before its '>' or longer than 11 characters is the "
     "hash 0; the first such call shows as \"<>\", the second as \"<...>\".",
     here_full},
    {rule_roundup_sign, RuleKind::compatible, "K1ABC W9XYZ 579 +1",
     "After a roundup report of 5x9 a '+' before a serial number is dropped (\"579 +1\" is "
     "0001); any other '+' or '-' in the report, or first in the exchange (after an R too), "
     "makes free text.",
     here_full},
    {rule_bracketed_pair_in_roundup, RuleKind::compatible, "<K1ABC/R> <W9XYZ/R> 579 MA",
     "Two roundup calls in brackets without \"TU;\": free text (with it, a roundup message; "
     "in a field-day message both are hashed).",
     here_full},
    {rule_report_beside_state, RuleKind::compatible, "K1ABC W9XYZ 5 MA",
     "Beside a state any number is a roundup report: 529 up to 599 in steps of 10 from it "
     "(\"5\" and \"55\" are 529, \"5999\" is 599).",
     earlier},
    {rule_field_day_count_zeros, RuleKind::compatible, "K1ABC W9XYZ 032H WI",
     "Leading zeros in a field-day transmitter count do not count (\"032H\" is 32H).",
     here_full},
    {rule_contest_call_slash_in_six, RuleKind::compatible, "YL9GQ/R W9XYZ 6A WI",
     "A contest call with a '/' within the six characters of the aligned call is read as a "
     "standard call, the '/' counting -1 (\"YL9GQ/R\" is YL9GPZ, \"K1A/AB\" QU1RK, "
     "\"K1ABC/#\" K1ABC, \"]K1A/AB\" and \"]K1ABC/\" numbers shown <...>); with the '/' "
     "beyond them the call is sent as its hash (<K1ABC/R>).",
     here_full},
    {rule_contest_call_in_brackets, RuleKind::compatible, "<K1ABC/R> W9XYZ 6A WI",
     "A contest call in brackets is taken only as a call with its digit second and a suffix "
     "of up to three characters, shorter than the call, or a lone '/' after it, sent as its "
     "hash (\"<K1ABC>\", \"<K1ABC/ABCD>\", \"<K1A/EFG>\", \"<PJ4/K1ABC>\" make free text). "
     "msk144code judges the suffix up to the word's last character but one, so that what is "
     "glued after the '>' counts: \"<K1ABC/R>X\" and \"<K1ABC/R>AB\" are \"<K1ABC/R>\", "
     "\"<K1ABC/R>ABC\", \"<K1ABC/EF>AB\" and \"<K1A/R>AB\" make free text (measured on 360 "
     "texts: calls of three to five characters, suffixes of none to four, none to four "
     "characters glued on, in a field day's second place and a roundup's first). A '+', "
     "'-', '.' or '?' anywhere in the word, its last character too, makes free text "
     "(\"<K1ABC/R>?\", \"<K1A/>.\"; measured on 1,820 texts, signs in the suffix and "
     "after the '>', in field-day, roundup and DXpedition messages).",
     here_full},
    {rule_dxpedition_report_read, RuleKind::compatible, "K1ABC RR73; W9XYZ <KH7Z> 73",
     "A DXpedition report is any number, a sign or none, read up to a '/', ',' or ';', and "
     "beyond -30 .. +32 the nearest end (\"73\" is +32, \"-5;\" -06).",
     here_full},
    {rule_dxpedition_hash_from_any_call, RuleKind::compatible, "N5QN RR73; Y7HIA <AB> -5",
     "msk144code names the DXpedition's 10-bit hash from every call of the message, the "
     "standard ones too: a short call whose hash is that of one of them shows as it (<N5QN>); "
     "a call with a '>' in it only up to it (\">K1AB/AB RR73; W9XYZ <KH7Z> -05\" shows "
     "<...>), a call in a bracket left open without the '<' (\"W9XYZ RR73; "
     "<K1AB/AB <F8> -15\" shows <K1AB/AB>; measured with 1,500 texts of 17 calls in both "
     "places and calls of one or two characters for the hash).",
     here_full},
    {rule_eu_vhf_rest_dropped, RuleKind::compatible, "<PA3XYZ> <DL1ABC> RR 570012 JO62QMX",
     "In an EU VHF message another word than R between the calls and the exchange, and what "
     "follows the locator's sixth character, are dropped.",
     here_full},
    {rule_report_5x9_first_three, RuleKind::compatible, "K1ABC W9XYZ 5798 +1",
     "msk144code takes a roundup report for 5x9 by its first three characters: \"579/\", "
     "\"5799\" and \"589/X\" are (\"579/ +1\" is 579 0001, \"5798 +1\" 599 0001), "
     "\"5789\" and \"0579\" are not (free text). Where more than digits come before its '/' "
     "(\"579X\", \"5799+\", \"589Z/X\") it cannot read the number: before a '+' and a "
     "serial number it stops (\"K1A G4ABC 579X +1\"), beside a serial number or a state it "
     "sends a frame that decodes to nothing (rule U5).",
     here_full},
    {rule_cq_modifier_bracket_word_dropped, RuleKind::compatible, "CQ DX <K1ABC/P> RS99",
     "CQ, a modifier, a compound call in closed brackets that msk144code hashes there (rule "
     "C43) and one word more that no standard message takes there (not a grid, report, RRR, "
     "RR73 or 73: \"RS99\", \"O3\", \"IH6+\", a call): the nonstandard-call form of CQ "
     "and the modifier, the word dropped (\"CP/DX <K1ABC/P>\").",
     here_full},
    {rule_cq_modifier_glued_call, RuleKind::compatible, "CQ DX <AB/>K1AB FN42",
     "CQ, a modifier, a prefix of up to four letters or digits and its '/' in closed "
     "brackets with a standard call glued after the '>' that has its digit second: "
     "msk144code hashes the prefix and its '/' where the prefix is no longer than the glued "
     "call and the word has 11 characters at most (\"CQ DX <AB/>K1AB FN42\" is \"CQ DX "
     "<AB/> FN42\", \"CQ DX <ABCD/>K1AB FN42\" too; \"<ABCD/>K1A\", \"<ABCD/>K1ABC\", "
     "\"<AB/>KA1AB\", \"<AB/>K1A1\", \"<AB/>K1AB/P\" and \"<A?/>K1AB\" make free text; any "
     "character but a '/' or a sign counts in the prefix, a second '<' too: \"CQ DX "
     "<<AB/>K1AB FN42\" is \"CQ DX <<AB/> FN42\", measured on 1,230 texts of such prefixes "
     "in standard, CQ, field-day, roundup, DXpedition and EU VHF messages); "
     "the call glued on is dropped (a call with a second digit after its first, "
     "\"K31B\", \"K19B\", \"K14AB\", is none that has its digit second, here or in any "
     "rule that asks for one: \"CQ 427 <BCD/>K19B -12\" and \"CQ DX <K31A FN42\" are free "
     "text, \"W9XYZ <A/>K31B FN42\" \"W9XYZ <...>\"), a prefix of fewer than two printed \"<...>\" (rule "
     "C83). As the third word alone or with a word no standard "
     "message takes, the nonstandard-call form (rules C43, C80: \"CP/DX <AB/>\").",
     here_full},
    {rule_short_call_glued, RuleKind::compatible, "W9XYZ <A/>K1AB FN42",
     "A call of fewer than three characters that ends in '/' (or a lone '/') in closed "
     "brackets, with a standard call glued after the '>' that has its digit second (rule "
     "C82): msk144code hashes the short call in a standard message, which a receiver prints "
     "\"<...>\" (\"W9XYZ <A/>K1AB FN42\" is \"W9XYZ <...> FN42\", \"CQ DX </>K1A RR73\" "
     "\"CQ DX <...> RR73\"); without it, or with another word glued on, no standard message "
     "(\"W9XYZ <A/>KA1AB FN42\", \"W9XYZ <A/> FN42\").",
     here_full},
    {rule_contest_glued_call, RuleKind::compatible, "<AB/>K1AB W9XYZ 6A WI",
     "In a field-day, roundup or DXpedition message a call of either of the first two "
     "places of rule C82's shape (a prefix and its '/' in closed "
     "brackets, a standard call with its digit second glued after the '>', the prefix no "
     "longer than the glued call, 11 characters at most) is hashed as in a standard message, "
     "the call glued on dropped: \"<AB/>K1AB W9XYZ 6A WI\" is \"<AB/> W9XYZ 6A WI\", "
     "\"TU; W9XYZ <ABCD/>K1AB R 579 MA\" \"TU; W9XYZ <ABCD/> R 579 MA\", \"K1ABC RR73; "
     "<AB/>K1AB <KH1/KH7Z> -08\" type 0.1, a prefix of fewer than two (rule C83) the unnamed "
     "\"<...>\" (\"<A/>K1AB W9XYZ 6A WI\"); other words glued on (\"<AB/>KA1AB\", "
     "\"<AB/>K1A1\", \"<ABCD/>K1A\", \"<A?/>K1AB\") make free text, as in a standard "
     "message. Measured on 830 texts (prefixes of none to five characters, eleven glued "
     "words, each of the first two places of each type, with and without R, TU; and a "
     "compound call beside it) and 1,500 random bracketed words with words glued on; plain "
     "and under valgrind --tool=memcheck (no unset value read beyond every run's one, the "
     "same symbols).",
     here_full},
    {rule_telemetry_beyond_field, RuleKind::compatible, "800000000000000000",
     "Eighteen hex digits from 8 on make a number beyond the 71-bit field: free text "
     "(\"8000000000000\"; \"7FFFFFFFFFFFFFFFFF\" is telemetry).",
     here_full},
    {rule_report_unread_beside_section, RuleKind::compatible, "R7K K1A ,1 DX",
     "A roundup report with no digit before its ',', ';' or '/', beside a field-day section "
     "that is no state and without \"TU;\": free text (\"R7K K1A  1 DX\"), the same by "
     "machine and under valgrind; beside anything else rule U1.",
     here_full},
    {rule_standard_pair_not_nonstandard, RuleKind::compatible, "<K1ABCD W9XYZ",
     "Two calls msk144code takes for standard ones, one of them in brackets, it never sends "
     "as a nonstandard-call message: where no standard message takes the words, free text. "
     "It judges the bracketed word without its first and last character, so a bracket left "
     "open may count (\"<K1ABCD W9XYZ\" is \"K1ABCD W9XYZ\"; \"<K1ABC> W9XYZ X\" too).",
     here_full},
    {rule_blank_before_hashed_call, RuleKind::compatible, "# <K1ABC>",
     "A nonstandard-call message whose plain call is empty (its characters all outside the "
     "alphabet, a number below 0) before the hashed call: the listing keeps the blank "
     "between them, the text sent starts with it (\" <K1ABC>\").",
     here_full},
    {rule_prefixed_slash_modifier, RuleKind::compatible, "CQ MF/HR0QY Y0W",
     "CQ and a modifier of up to eight characters with a '/' after its first one or two, and "
     "after it three characters more than before it at least: sent as the slash modifier "
     "from its '/' on (rule C28: \"CQ MF/HR0QY Y0W\" is HR0QY Y0W, \"CQ A/K1AB/P W9X\" "
     "K1AAZ/P W9X); \"CQ A/K1A W9X\", \"CQ MF/K1AB W9X\", \"CQ AB/KA1ABC W9X\" and \"CQ "
     "./K1AB W9X\" hash \"CQ_\" and the modifier.",
     here_full},
    {rule_second_slash_unread, RuleKind::compatible, "<ABC> <ABCDEFGHIJK>/P",
     "The second of two words, a call in brackets with a '/' glued on after its 13th "
     "character: msk144code looks for the '/' in the first 13 characters alone, and sends "
     "the standard message of the hashed call, what is glued on dropped (\"<ABC> "
     "<ABCDEFGHIJK>/P\" and \"K1ABC <ABCDEFGHIJ>X/P\" are type 1, \"<ABCDEFGHIJK>/QRPP "
     "<ABCDEFGHIJK>/R//P\" \"<ABCDEFGHIJK> <ABCDEFGHIJK>\"); a '/' within them makes no "
     "standard message (\"<ABC> <ABCDEFGHIJ>/P\").",
     here_swept},
    {rule_short_call_hash_zero, RuleKind::compatible, "W9XYZ <A/>KA1AB FN42",
     "A call of fewer than three characters in brackets (closed or not, empty too) beside "
     "the plain call of a nonstandard-call message: msk144code sends the hash 0, which a "
     "receiver prints \"<...>\", whatever is glued after the '>' dropped, a grid too "
     "(\"W9XYZ <A/>KA1AB FN42\" is \"W9XYZ <...>\", \"<E9> K1ABC\" \"<...> K1ABC\", "
     "\"W9XYZ <> RR73\" \"W9XYZ <...> RR73\"); with a call msk144code hashes glued on, "
     "a standard message (rule C83).",
     here_painted},
};

// Other source files see the array only as "extern const Rule rules[]", without its length, so
// they cannot apply sizeof to it and need this count to walk it. It is worked out from the table
// itself and follows when a row is added or removed. Like the table, it is a compile-time
// constant, ready before any constructor of a global object runs.
const int rule_count = static_cast<int>(sizeof rules / sizeof rules[0]);

// The pointer leads into the table itself: it stays valid as long as the program runs, and the
// caller must not free it. Neither the search nor the table changes anything, so calls from
// several threads do not disturb each other.
const Rule* rule_named(const std::string& id)
{
    // A plain walk from the first row, which is enough for a table this short. The comparison is
    // between a std::string and a C string, so it goes by characters, not by address, and the
    // whole identifier must match, case included: "C2-option-word" is found in the sixth row,
    // while "C2" or "c2-option-word" finds nothing. Were two rows to share an identifier, the
    // first would hide the second, so identifiers have to stay unique.
    for (const Rule& rule : rules)
        if (id == rule.id)
            return &rule;
    // An unknown or empty identifier ends here, so a caller that takes its identifier from outside
    // has to test the result before it reads a member.
    return nullptr;
}
