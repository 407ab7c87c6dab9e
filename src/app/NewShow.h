// lumo --new DIR: a starter show in a folder of its own, ready to play and to change.
#pragma once

// Makes the starter show in `folder` from the files staged beside the program. Returns the
// program's status: 0 made (one line on standard output says how to play it), 2 when the folder
// is there and not empty, 1 when a file cannot be read or written (nothing is left behind).
int makeNewShow(const char* folder);
