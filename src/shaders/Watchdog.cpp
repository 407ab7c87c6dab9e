/*
 * A watchdog thread waits for armed deadlines and reports a draw that outlasts its time. The
 * thread starts on the first arm and is woken by each arm, disarm and the destructor; each arm and
 * disarm bumps a shared generation counter under one mutex, so any wait then in progress ends
 * early. A wait that reaches its deadline unchanged calls onExpiry, or endHungProgram when none is
 * set.
 */
#include "shaders/Watchdog.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace shaders {

void endHungProgram(const char* what, double seconds) {
    std::fprintf(stderr, "%s: error: a frame of this shader has not ended after %.0f s (an endless loop?): the "
                 "program ends\n", what, seconds);
    std::fflush(stderr);
    // _exit ends the process at once, running no atexit handlers or static destructors.
    _exit(3);
}

Watchdog::~Watchdog() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void Watchdog::arm(const char* what, double seconds) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        armed_ = true;
        what_ = what;
        seconds_ = seconds;
        ++generation_;
        // The thread is created lazily, under the lock, on the first arm only.
        if (!thread_.joinable()) thread_ = std::thread(&Watchdog::watch, this);
    }
    wake_.notify_all();
}

void Watchdog::disarm() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        armed_ = false;
        ++generation_;
    }
    wake_.notify_all();
}

void Watchdog::watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (!armed_) {
            wake_.wait(lock);
            continue;
        }
        // Any arm or disarm during the wait changes the generation, even a re-arm with equal
        // seconds, so the loop restarts with a fresh deadline.
        const long generation = generation_;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds_);
        const bool changed = wake_.wait_until(lock, deadline, [&] { return stopping_ || generation_ != generation; });
        if (changed) continue;
        (onExpiry ? onExpiry : endHungProgram)(what_, seconds_);
        // Reached only when onExpiry returns; the thread then sleeps until the next arm.
        armed_ = false;
    }
}

}  // namespace shaders
