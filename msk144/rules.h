// The rules the encoder keeps beside the protocol: each behaviour that exists
// only to answer as msk144code answers, and each class of texts for which
// msk144code's answer is not defined (it depends on memory it never set, or
// is a frame that decodes to nothing), where the encoder gives the sound
// answer instead. Each rule has an identifier, an example and how it was
// measured; the packers name the rule that decided a message's answer.
#pragma once

#include <string>

enum class RuleKind {
    compatible,  // msk144code's defined answer, kept as it is
    undefined,  // msk144code's answer is not defined: the sound answer instead
};

struct Rule {
    const char* id;
    RuleKind kind;
    const char* example;
    const char* behaviour;
    const char* measured;
};

extern const Rule rules[];
extern const int rule_count;

// The rule with this identifier, or nullptr.
const Rule* rule_named(const std::string& id);

// Undefined answers: the sound answer is the text as free text, or a refusal.
inline constexpr const char* rule_roundup_unfilled = "U1-roundup-unfilled";
inline constexpr const char* rule_fields_left_empty = "U2-fields-left-empty";
inline constexpr const char* rule_at_sign_first = "U3-at-sign-first";
inline constexpr const char* rule_payload_zero = "U4-payload-zero";
inline constexpr const char* rule_decodes_to_nothing = "U5-decodes-to-nothing";
inline constexpr const char* rule_no_blank_read = "U6-no-blank-read";
inline constexpr const char* rule_modifier_unread = "U7-modifier-unread";
inline constexpr const char* rule_prefixed_call_after_cq_word = "U8-prefixed-call-after-cq-word";

// Compatibility rules.
inline constexpr const char* rule_dx_word_dropped = "C1-dx-word-dropped";
inline constexpr const char* rule_option_word = "C2-option-word";
inline constexpr const char* rule_short_form = "C3-short-form";
inline constexpr const char* rule_short_form_broken = "C4-short-form-broken";
inline constexpr const char* rule_report_beyond_field = "C5-report-beyond-field";
inline constexpr const char* rule_field_day_class = "C6-field-day-class";
inline constexpr const char* rule_section_after_two_digits = "C7-section-after-two-digits";
inline constexpr const char* rule_prefix_of_four = "C8-prefix-of-four";
inline constexpr const char* rule_hashed_call_before_suffix = "C9-hashed-call-before-suffix";
inline constexpr const char* rule_prefix_below_zero = "C10-prefix-below-zero";
inline constexpr const char* rule_hashed_prefix = "C15-hashed-prefix";
inline constexpr const char* rule_cq_underscore = "C11-cq-underscore";
inline constexpr const char* rule_signed_telemetry = "C12-signed-telemetry";
inline constexpr const char* rule_two_suffixes = "C13-two-suffixes";
inline constexpr const char* rule_unnamed_hash = "C16-unnamed-hash";
inline constexpr const char* rule_suffix_of_four = "C17-suffix-of-four";
inline constexpr const char* rule_cq_sign_modifier = "C14-cq-sign-modifier";
inline constexpr const char* rule_suffix_after_brackets = "C18-suffix-after-brackets";
inline constexpr const char* rule_open_bracket_runs_on = "C19-open-bracket-runs-on";
inline constexpr const char* rule_odd_prefix = "C20-odd-prefix";
inline constexpr const char* rule_odd_call_suffix = "C21-odd-call-suffix";
inline constexpr const char* rule_prefix_before_open_bracket = "C22-prefix-before-open-bracket";
inline constexpr const char* rule_slash_modifier_open_bracket = "C23-slash-modifier-open-bracket";
inline constexpr const char* rule_report_to_separator = "C24-report-to-separator";
inline constexpr const char* rule_report_beyond_range = "C25-report-beyond-range";
inline constexpr const char* rule_call_grid_power = "C26-call-grid-power";
inline constexpr const char* rule_compound_power = "C27-compound-power";
inline constexpr const char* rule_slash_modifier = "C28-slash-modifier";
inline constexpr const char* rule_cq_modifier_hashed = "C29-cq-modifier-hashed";
inline constexpr const char* rule_grid_first_in_word = "C30-grid-first-in-word";
inline constexpr const char* rule_lone_r_dropped = "C31-lone-r-dropped";
inline constexpr const char* rule_dx_word_kept = "C32-dx-word-kept";
inline constexpr const char* rule_serial_as_state = "C33-serial-as-state";
inline constexpr const char* rule_serial_beyond_field = "C34-serial-beyond-field";
inline constexpr const char* rule_dxpedition_minus_99 = "C35-dxpedition-minus-99";
inline constexpr const char* rule_telemetry_first_18 = "C36-telemetry-first-18";
inline constexpr const char* rule_decoded_cut = "C37-decoded-cut";
inline constexpr const char* rule_eu_vhf_exchange_range = "C38-eu-vhf-exchange-range";
inline constexpr const char* rule_eu_vhf_empty_call = "C39-eu-vhf-empty-call";
inline constexpr const char* rule_mixed_suffixes = "C40-mixed-suffixes";
inline constexpr const char* rule_long_call_cut = "C41-long-call-cut";
inline constexpr const char* rule_cq_modifier_hashed_call = "C42-cq-modifier-hashed-call";
inline constexpr const char* rule_cq_modifier_bracket = "C43-cq-modifier-bracket";
inline constexpr const char* rule_cq_third_word_dropped = "C44-cq-third-word-dropped";
inline constexpr const char* rule_cq_letters_suffix = "C45-cq-letters-suffix";
inline constexpr const char* rule_odd_first_character = "C46-odd-first-character";
inline constexpr const char* rule_slash_second_call = "C47-slash-second-call";
inline constexpr const char* rule_odd_second_character = "C48-odd-second-character";
inline constexpr const char* rule_lone_slash_dropped = "C49-lone-slash-dropped";
inline constexpr const char* rule_open_bracket_hash_zero = "C50-open-bracket-hash-zero";
inline constexpr const char* rule_name_to_bracket = "C51-name-to-bracket";
inline constexpr const char* rule_cq_slash_roundup = "C52-cq-slash-roundup";
inline constexpr const char* rule_contest_slash_call_hashed = "C53-contest-slash-call-hashed";
inline constexpr const char* rule_roundup_sign = "C60-roundup-sign";
inline constexpr const char* rule_bracketed_pair_in_roundup = "C61-bracketed-pair-in-roundup";
inline constexpr const char* rule_report_beside_state = "C62-report-beside-state";
inline constexpr const char* rule_field_day_count_zeros = "C63-field-day-count-zeros";
inline constexpr const char* rule_contest_call_slash_in_six = "C64-contest-call-slash-in-six";
inline constexpr const char* rule_contest_call_in_brackets = "C65-contest-call-in-brackets";
inline constexpr const char* rule_dxpedition_report_read = "C66-dxpedition-report-read";
inline constexpr const char* rule_dxpedition_hash_from_any_call = "C67-dxpedition-hash-from-any-call";
inline constexpr const char* rule_eu_vhf_rest_dropped = "C68-eu-vhf-rest-dropped";
inline constexpr const char* rule_report_5x9_first_three = "C69-report-5x9-first-three";
inline constexpr const char* rule_cq_modifier_bracket_word_dropped = "C80-cq-modifier-bracket-word-dropped";
inline constexpr const char* rule_telemetry_beyond_field = "C70-telemetry-beyond-field";
inline constexpr const char* rule_report_unread_beside_section =
    "C71-report-unread-beside-section";
inline constexpr const char* rule_standard_pair_not_nonstandard =
    "C72-standard-pair-not-nonstandard";
inline constexpr const char* rule_blank_before_hashed_call = "C81-blank-before-hashed-call";
inline constexpr const char* rule_cq_modifier_glued_call = "C82-cq-modifier-glued-call";
inline constexpr const char* rule_short_call_glued = "C83-short-call-glued";
inline constexpr const char* rule_contest_glued_call = "C84-contest-glued-call";
inline constexpr const char* rule_prefixed_slash_modifier = "C73-prefixed-slash-modifier";
inline constexpr const char* rule_second_slash_unread = "C90-second-slash-unread";
inline constexpr const char* rule_short_call_hash_zero = "C91-short-call-hash-zero";
