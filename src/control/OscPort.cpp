/*
 * Parses a listen spec, binds a non-blocking UDP socket to it, and drains arrived datagrams into
 * the input queue through readOscPacket. Every method checks fd_, so a port that was never opened,
 * or failed to open, reads nothing; open also closes any socket held before. Each datagram is
 * received into the one buffer of kMaxPacketBytes. A pass stops at the packet cap, when the socket
 * has nothing more, or when the queue lacks room for one packet's worst case of inputs.
 */
#include "control/OscPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace control {

bool parseListenAddress(const std::string& text, std::string& address, int& port, std::string& error) {
    const size_t colon = text.rfind(':');
    address = colon == std::string::npos ? "127.0.0.1" : text.substr(0, colon);
    const std::string digits = colon == std::string::npos ? text : text.substr(colon + 1);
    if (address == "localhost") address = "127.0.0.1";
    in_addr unused{};
    if (inet_pton(AF_INET, address.c_str(), &unused) != 1) {
        error = "'" + text + "' is not [ADDRESS:]PORT with an IPv4 address";
        return false;
    }
    // Five digits at most keep stol from overflowing before the range check: "70000" passes the
    // length test and then fails against 65535.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos ||
        std::stol(digits) > 65535) {
        error = "'" + text + "' is not [ADDRESS:]PORT with a port 0-65535";
        return false;
    }
    port = int(std::stol(digits));
    return true;
}

OscPort::~OscPort() { close(); }

void OscPort::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool OscPort::open(const std::string& spec, std::string& error) {
    close();
    std::string address;
    int port = 0;
    if (!parseListenAddress(spec, address, port, error)) return false;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, address.c_str(), &at.sin_addr);
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("no UDP socket: ") + std::strerror(errno);
        return false;
    }
    if (bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
        error = "cannot listen on " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    public_ = (ntohl(at.sin_addr.s_addr) >> 24) != 127;
    return true;
}

int OscPort::boundPort() const {
    sockaddr_in at{};
    socklen_t length = sizeof at;
    if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &length) != 0) return -1;
    return ntohs(at.sin_port);
}

std::string OscPort::boundAddress() const {
    sockaddr_in at{};
    socklen_t length = sizeof at;
    if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &length) != 0) return {};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &at.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(at.sin_port));
}

int OscPort::read(const ControlMap& map, InputQueue& queue, OscCounts& counts) {
    int packets = 0;
    // The room test runs before each recv, so no packet is taken from the socket unless the queue
    // can hold every input it could make.
    while (fd_ >= 0 && packets < kMaxPacketsAPass && queue.count + kMaxInputsInPacket <= InputQueue::kCapacity) {
        // MSG_TRUNC: the datagram's whole length, so one larger than the buffer is known as such.
        const ssize_t n = recv(fd_, buffer_, sizeof buffer_, MSG_TRUNC);
        if (n < 0) break;   // nothing more has arrived (or an error the next pass meets again)
        ++packets;
        // With MSG_TRUNC, n is the datagram's full length. A larger one is counted as read and
        // dropped, and it still counts toward the pass's packet cap.
        if (size_t(n) > sizeof buffer_) {
            ++counts.packets;
            ++counts.dropped;   // oversized: not read
            continue;
        }
        readOscPacket(buffer_, size_t(n), map, queue, counts);
    }
    return packets;
}

}  // namespace control
