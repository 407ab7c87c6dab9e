// A sync-tracker editor for the tests, written from the protocol as the README describes it: a
// TCP server on 127.0.0.1 (an ephemeral port) that takes one show at a time, answers its
// greeting, reads its messages and sends it the editor's. It never blocks: each wait pumps the
// show (a client's poll, a program's frame, or nothing for a show in another process) and reads
// what came, until the state it waits for holds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

class TestEditor {
public:
    using Pump = std::function<void()>;

    TestEditor();   // listening
    ~TestEditor();
    uint16_t port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

    // Pumps the show and reads from it until `state` holds (false after `seconds`: the state
    // never came).
    bool waitFor(const Pump& pump, const std::function<bool()>& state, double seconds = 30);
    // Takes a show's connection and its greeting, and answers it (`answer`: the greeting sent).
    bool acceptShow(const Pump& pump, const std::string& answer = "hello, demo!");
    bool connected() const { return client_ >= 0; }
    // Whether the show closed the connection (read to its end).
    bool closedByShow() const { return showClosed_; }
    void hangUp();          // closes the show's connection
    void stopListening();   // no new connection is taken (or refused: the port is free)
    void listenAgain();     // on the same port

    // Sends it all, pumping the show while its socket is full.
    void send(const std::string& bytes, const Pump& pump = nullptr);
    // The show's messages so far, decoded.
    const std::vector<std::string>& trackRequests() const { return requests_; }
    const std::vector<uint32_t>& rowsSent() const { return rows_; }
    // Bytes the show sent that are no message of the show's.
    bool garbled() const { return garbled_; }

    // The editor's messages.
    static std::string setKey(uint32_t track, uint32_t row, float value, uint8_t interpolation);
    static std::string setKeyBits(uint32_t track, uint32_t row, uint32_t valueBits, uint8_t interpolation);
    static std::string deleteKey(uint32_t track, uint32_t row);
    static std::string setRow(uint32_t row);
    static std::string pause(uint8_t flag);
    static std::string saveTracks();
    static std::string u32(uint32_t v);

private:
    void read();
    void decode();

    int listener_ = -1, client_ = -1;
    uint16_t port_ = 0;
    bool showClosed_ = false, garbled_ = false, greeted_ = false;
    std::string in_;
    std::vector<std::string> requests_;
    std::vector<uint32_t> rows_;
};

}  // namespace testing_support
