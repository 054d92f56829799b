// Why a POSIX call failed, in the user's words.
#pragma once

#include <string>

#include "platform/portable/sentence.h"

// The cause an errno value stands for, as a phrase: "the disk is full".
std::string cause_of(int error);

// A sentence for a failure to create or remove an entry of a directory:
// lack of permission there is the directory's, other causes are the file's.
std::string directory_reason(int error);
