// The encoder run: the outside utility that computes the channel symbols
// writes its listing into a file in the current directory.
#pragma once

#include <string>

inline const std::string encoder_file_name = "MSK144CODE.EXE";
inline const std::string listing_file_name = "MSK144TEMP.TXT";

// What starts the encoder, or empty text when it is not there.
std::string find_encoder();

// The message as the encoder's argument: without double quotes and percent
// signs, which would break the quoting of its command line.
std::string encoder_argument(const std::string& message);

// Runs the encoder on the message; its listing goes into the listing file.
void call_encoder(const std::string& encoder, const std::string& message);

bool listing_present();

// Deletes the listing file; true when none is left.
bool remove_listing();
