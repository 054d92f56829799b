// What the process services need of the console backend while a child
// program runs in the same console or terminal.
#pragma once

// Hands the console back in the user's own mode while a child program runs
// in it, so that Ctrl+C reaches the child as the user expects, and takes it
// again afterwards (the run's own mode, the cursor's position re-read).
void con_hand_over();
void con_take_back();
