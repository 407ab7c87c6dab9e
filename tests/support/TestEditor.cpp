#include "support/TestEditor.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace testing_support {
namespace {

constexpr char kShowGreeting[] = "hello, synctracker!";
constexpr size_t kShowGreetingBytes = sizeof kShowGreeting - 1;

uint32_t u32At(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint32_t(uint8_t(s[at + 3]));
}

int listenOn(uint16_t port, uint16_t& bound) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        close(fd);
        return -1;
    }
    bound = ntohs(a.sin_port);
    return fd;
}

}  // namespace

TestEditor::TestEditor() { listener_ = listenOn(0, port_); }

TestEditor::~TestEditor() {
    hangUp();
    stopListening();
}

void TestEditor::stopListening() {
    if (listener_ >= 0) close(listener_);
    listener_ = -1;
}

void TestEditor::listenAgain() {
    uint16_t bound = 0;
    if (listener_ < 0) listener_ = listenOn(port_, bound);
}

void TestEditor::hangUp() {
    if (client_ >= 0) close(client_);
    client_ = -1;
}

std::string TestEditor::u32(uint32_t v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return std::string(b, 4);
}

std::string TestEditor::setKeyBits(uint32_t track, uint32_t row, uint32_t bits, uint8_t interpolation) {
    return std::string(1, '\0') + u32(track) + u32(row) + u32(bits) + std::string(1, char(interpolation));
}

std::string TestEditor::setKey(uint32_t track, uint32_t row, float value, uint8_t interpolation) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return setKeyBits(track, row, bits, interpolation);
}

std::string TestEditor::deleteKey(uint32_t track, uint32_t row) { return std::string(1, '\1') + u32(track) + u32(row); }
std::string TestEditor::setRow(uint32_t row) { return std::string(1, '\3') + u32(row); }
std::string TestEditor::pause(uint8_t flag) { return std::string(1, '\4') + std::string(1, char(flag)); }
std::string TestEditor::saveTracks() { return std::string(1, '\5'); }

void TestEditor::send(const std::string& bytes, const Pump& pump) {
    size_t at = 0;
    while (client_ >= 0 && at < bytes.size()) {
        const ssize_t n = ::send(client_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (pump) pump();
            read();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (n <= 0) return;
        at += size_t(n);
    }
}

void TestEditor::read() {
    if (client_ < 0) return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = recv(client_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            in_.append(buffer, size_t(n));
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            showClosed_ = true;
            hangUp();
        }
        break;
    }
    decode();
}

// The show's messages: GET_TRACK (2, u32 length, name) and SET_ROW (3, u32 row).
void TestEditor::decode() {
    if (!greeted_) return;
    size_t at = 0;
    while (at < in_.size()) {
        const uint8_t op = uint8_t(in_[at]);
        if (op == 2 && in_.size() - at >= 5) {
            const uint32_t length = u32At(in_, at + 1);
            if (in_.size() - at - 5 < length) break;
            requests_.push_back(in_.substr(at + 5, length));
            at += 5 + length;
        } else if (op == 3 && in_.size() - at >= 5) {
            rows_.push_back(u32At(in_, at + 1));
            at += 5;
        } else if (op == 2 || op == 3) {
            break;
        } else {
            garbled_ = true;
            at = in_.size();
        }
    }
    in_.erase(0, at);
}

bool TestEditor::waitFor(const Pump& pump, const std::function<bool()>& state, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (pump) pump();
        read();
        if (state()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool TestEditor::acceptShow(const Pump& pump, const std::string& answer) {
    hangUp();
    in_.clear();
    requests_.clear();
    rows_.clear();
    showClosed_ = garbled_ = greeted_ = false;
    const bool accepted = waitFor(pump, [&] {
        if (client_ < 0 && listener_ >= 0) client_ = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        return client_ >= 0 && in_.size() >= kShowGreetingBytes;
    });
    if (!accepted || in_.compare(0, kShowGreetingBytes, kShowGreeting) != 0) return false;
    in_.erase(0, kShowGreetingBytes);
    greeted_ = true;
    send(answer);
    decode();
    return true;
}

}  // namespace testing_support
