// What the POSIX backends need of each other beyond the public headers.
#pragma once

#include <string>

// Hands the terminal back in the user's own mode while a child program runs
// in it, and takes it again afterwards (raw mode, cursor position re-read).
void con_hand_over();
void con_take_back();

// The entry of a directory that matches name without regard to letter case
// (a plain file only, when plain_only), as a path to open; empty when none.
// Names are UTF-8, as the file system holds them.
std::string find_entry_case_blind(const std::string& path, bool plain_only);

// The path by which to open or create a file named in the ANSI code page:
// an existing entry of that name in any letter case, else the name itself.
std::string resolve_path(const std::string& name);
