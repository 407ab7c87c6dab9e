// What the kernel says of this process: a field of /proc/self/status, in kilobytes.
#pragma once

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

// "VmRSS:" (resident now), "VmHWM:" (resident at most): -1 when the field is missing.
inline long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n + 1);
    return -1;
}
