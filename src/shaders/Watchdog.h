// The last guard against a shader that never ends. A draw is handed to the driver and cannot be
// taken back: when one stays in the driver past the deadline (an endless loop that the driver
// does not cut off), the watchdog says which file it was and ends the program rather than leave
// it hanging for ever. Armed only around the strips a new program is tried in (ShaderLayers).
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace shaders {

class Watchdog {
public:
    ~Watchdog();
    // From now until disarm, `seconds` at most; `what` must outlive the arming.
    void arm(const char* what, double seconds);
    void disarm();
    // What ends the program (tests put their own).
    void (*onExpiry)(const char* what, double seconds) = nullptr;

private:
    void watch();
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    bool armed_ = false, stopping_ = false;
    const char* what_ = nullptr;
    double seconds_ = 0;
    long generation_ = 0;
};

// The default expiry: the message on standard error, then the process ends with status 3.
[[noreturn]] void endHungProgram(const char* what, double seconds);

}  // namespace shaders
