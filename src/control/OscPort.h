// The OSC port: a UDP socket of our own, bound to 127.0.0.1 unless another address is given
// (liblo's servers bind every address), read without blocking once a pass. A pass reads what
// has arrived while the queue has room for a packet, at most kMaxPacketsAPass packets: a flood
// costs no more than reading it, and what the kernel's buffer cannot hold is lost there.
#pragma once

#include <cstdint>
#include <string>

#include "control/OscMessages.h"

namespace control {

constexpr int kMaxPacketsAPass = 1024;

// "[ADDRESS:]PORT": an IPv4 address (default 127.0.0.1) and a port 0-65535 (0: any free one).
// False with `error` when it is none.
bool parseListenAddress(const std::string& text, std::string& address, int& port, std::string& error);

class OscPort {
public:
    OscPort() = default;
    OscPort(const OscPort&) = delete;
    OscPort& operator=(const OscPort&) = delete;
    ~OscPort();

    // Opens the socket; false with `error`.
    bool open(const std::string& spec, std::string& error);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    // The address and port the socket is bound to ("127.0.0.1:9000").
    std::string boundAddress() const;
    int boundPort() const;
    // Whether it listens beyond this machine (any address other than a loopback one).
    bool opensToNetwork() const { return public_; }

    // Reads what has arrived into `queue`; returns the packets read.
    int read(const ControlMap& map, InputQueue& queue, OscCounts& counts);

private:
    int fd_ = -1;
    bool public_ = false;
    uint8_t buffer_[kMaxPacketBytes];
};

}  // namespace control
