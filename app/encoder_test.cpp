#include "encoder.h"

#include <gtest/gtest.h>

#include "tests/support/case_names.h"
#include "tests/support/scripted_machine.h"

namespace {

// What msk144code (wsjtx 2.6.1, Debian 12) writes on standard error for
// "K1A W9X +333", exit status 2; the addresses change from run to run.
const std::string fortran_stop =
    "At line 87 of file /build/wsjtx-B3Rmhs/wsjtx-2.6.1+repack/lib/genmsk_128_90.f90\n"
    "Fortran runtime error: Bad value during integer read\n"
    "\n"
    "Error termination. Backtrace:\n"
    "#0  0x7f0e442218c2 in ???\n"
    "#1  0x7f0e442223b9 in ???\n"
    "#10  0x7f0e44045249 in __libc_start_call_main\n"
    "\tat ../sysdeps/nptl/libc_start_call_main.h:58\n"
    "#13  0xffffffffffffffff in ???\n";

struct ComplaintCase {
    const char* name;
    std::string error_output;  // what the encoder wrote; empty: no file
    std::string complaint;
};

class Complaints : public testing::TestWithParam<ComplaintCase> {};

TEST_P(Complaints, AreTheFirstLineThatSaysWhatWentWrong)
{
    const ComplaintCase& c = GetParam();
    ScriptedMachine machine;
    if (!c.error_output.empty())
        machine.files[error_output_file_name] = c.error_output;
    EXPECT_EQ(error_output_present(machine), !c.error_output.empty());
    EXPECT_EQ(encoder_complaint(machine), c.complaint);
}

INSTANTIATE_TEST_SUITE_P(
    ErrorOutput, Complaints,
    testing::Values(
        ComplaintCase{"none", "", ""},
        ComplaintCase{"a_fortran_runtime_stop", fortran_stop,
                      "Fortran runtime error: Bad value during integer read"},
        ComplaintCase{"after_blank_lines_and_a_note",
                      "\n   \n\t\nNote: The following floating-point exceptions are signalling: "
                      "IEEE_INVALID_FLAG\n  msk144code: cannot encode  \n",
                      "msk144code: cannot encode"},
        ComplaintCase{"nothing_but_the_runtimes_notes",
                      "\nNote: The following floating-point exceptions are signalling: "
                      "IEEE_DENORMAL\n",
                      ""},
        ComplaintCase{"an_at_line_that_is_no_location", "At line noon it broke\n",
                      "At line noon it broke"},
        ComplaintCase{"a_note_of_the_encoders_own", "Note: the call is too long\n",
                      "Note: the call is too long"},
        ComplaintCase{"control_characters_as_blanks", "bad\x1b[2Jvalue\x07\tthere\n",
                      "bad [2Jvalue  there"},
        ComplaintCase{"a_long_line_cut", std::string(500, 'x') + "\n",
                      std::string(error_line_limit - 3, 'x') + "..."}),
    NamedByTheRow());

TEST(EncoderFiles, RemovingTheListingTakesTheErrorOutputWithIt)
{
    ScriptedMachine machine;
    machine.files[listing_file_name] = "listing";
    machine.files[error_output_file_name] = "said";
    machine.files["OTHER.TXT"] = "kept";
    std::string reason;
    EXPECT_TRUE(remove_listing(machine, reason));
    EXPECT_EQ(machine.files.size(), 1u);
    EXPECT_EQ(machine.files.count("OTHER.TXT"), 1u);
}

}  // namespace
