// `lumo --join OUT PART…`: the slices of a capture joined into one file, with a progress line.
#pragma once

#include <string>
#include <vector>

// The process status: 0 joined, 1 refused or failed (one message on standard error).
int joinCommand(const std::vector<std::string>& outputThenParts);
