// What the directory's lock needs of the child process: the output file of
// the last child stays removable by an ending signal until the directory is
// released.
#pragma once

void forget_child_output();
