// The 77-bit payload of each message type, field by field: where a field
// starts and how many bits it has. Packing and unpacking both read their
// fields from here, so the two cannot place a field differently.
#pragma once

struct Field {
    int first;  // the first bit, 0 = the payload's first
    int width;
};

// Every type: i3 in the last three bits; for i3 = 0, n3 before it.
inline constexpr Field field_i3{74, 3};
inline constexpr Field field_n3{71, 3};

// 0.0 free text (13 characters, base 42) and 0.5 telemetry (up to 18 hex
// digits): one number in the first 71 bits.
inline constexpr Field field_text71{0, 71};

// 0.1, the DXpedition mode: the call given RR73, the next call, the
// 10-bit hash of the DXpedition's own call, and the report to the next call
// (-30 to +32 dB in steps of 2).
namespace dxpedition {
inline constexpr Field first_call{0, 28};
inline constexpr Field second_call{28, 28};
inline constexpr Field hash{56, 10};
inline constexpr Field report{66, 5};
}  // namespace dxpedition

// 0.3 and 0.4, the ARRL field day: two calls, R, the transmitter count
// (1 to 16 for 0.3, 17 to 32 for 0.4, less its first), class, section.
namespace field_day {
inline constexpr Field first_call{0, 28};
inline constexpr Field second_call{28, 28};
inline constexpr Field r{56, 1};
inline constexpr Field count{57, 4};
inline constexpr Field category{61, 3};
inline constexpr Field section{64, 7};
}  // namespace field_day

// 0.6 as msk144code fills it: a call, a grid and a power level; or a call,
// its prefix or suffix, a power level and a 1 that tells the two apart.
namespace call_power {
inline constexpr Field call{0, 28};
inline constexpr Field grid{28, 15};
inline constexpr Field grid_power{43, 5};
inline constexpr Field part{28, 16};
inline constexpr Field part_power{44, 5};
inline constexpr Field with_part{49, 1};
}  // namespace call_power

// 1 and 2, the standard message: two calls, each with its /R (1) or /P (2)
// bit, R, and a grid or report.
namespace standard {
inline constexpr Field first_call{0, 28};
inline constexpr Field first_suffix{28, 1};
inline constexpr Field second_call{29, 28};
inline constexpr Field second_suffix{57, 1};
inline constexpr Field r{58, 1};
inline constexpr Field g15{59, 15};
}  // namespace standard

// 3, the ARRL RTTY roundup: TU, two calls, R, the report (529 + 10 x value),
// a serial number or a state.
namespace roundup {
inline constexpr Field tu{0, 1};
inline constexpr Field first_call{1, 28};
inline constexpr Field second_call{29, 28};
inline constexpr Field r{57, 1};
inline constexpr Field report{58, 3};
inline constexpr Field exchange{61, 13};
}  // namespace roundup

// 4, nonstandard calls: the 12-bit hash of one call, the other of up to 11
// characters, which of them comes first, RRR / RR73 / 73, and CQ.
namespace nonstandard {
inline constexpr Field hash{0, 12};
inline constexpr Field call{12, 58};
inline constexpr Field hashed_second{70, 1};
inline constexpr Field ending{71, 2};
inline constexpr Field cq{73, 1};
}  // namespace nonstandard

// 5, the EU VHF contest: the 12-bit hash of the first call, the 22-bit hash
// of the second, R, the report (52 to 59, less 52), the serial number (0 to
// 2047) and a locator of six characters.
namespace eu_vhf {
inline constexpr Field first_hash{0, 12};
inline constexpr Field second_hash{12, 22};
inline constexpr Field r{34, 1};
inline constexpr Field report{35, 3};
inline constexpr Field serial{38, 11};
inline constexpr Field locator{49, 25};
}  // namespace eu_vhf
