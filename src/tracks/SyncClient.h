// The show as a client of a sync-tracker editor (a TCP server): it connects without ever
// making a frame wait, greets, asks for every track it has (the editor's track indexes follow
// the order of the requests), then applies what the editor sends — keys set and deleted, a row
// to seek to, pause and resume, a save — and tells the editor its row while it plays. An editor
// that is not there, goes away or sends something malformed costs one line; the show goes on
// with the keys it has and tries again every few seconds.
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tracks/SyncProtocol.h"
#include "tracks/Track.h"

namespace tracks {

// What the client asks of the show (the program implements it; tests have their own).
class SyncHost {
public:
    virtual TrackSet& syncTracks() = 0;
    // Changes when the tracks are made anew (the script read again): the editor is asked for
    // every track again, on a new connection, and sends its keys once more.
    virtual long syncTracksVersion() = 0;
    // The row the show stands at, with its fraction.
    virtual double syncRow() = 0;
    virtual bool syncPaused() = 0;
    virtual void syncSeek(uint32_t row) = 0;
    virtual void syncPause(bool paused) = 0;
    // Writes every track's keys to the show's document (and says where, or why not).
    virtual void syncSave() = 0;

protected:
    ~SyncHost() = default;
};

struct SyncAddress {
    std::string host;   // a name or an address (IPv6 without its brackets)
    uint16_t port = 0;
};

// "HOST:PORT" (an IPv6 address in brackets: "[::1]:1338"); false with `why` when it is not one.
bool parseSyncAddress(std::string_view text, SyncAddress& out, std::string& why);

class SyncClient {
public:
    static constexpr double kRetryMs = 3000;          // between attempts to reach the editor
    static constexpr double kConnectTimeoutMs = 3000;  // an address that never answers
    static constexpr double kGreetingTimeoutMs = 5000; // a server that never greets
    static constexpr size_t kReceiveBytes = 64 * 1024; // the receive buffer, fixed
    static constexpr size_t kSendBytes = 64 * 1024;    // the send buffer, fixed
    // A pass's work is bounded, so a frame's is: at most this many messages, and keys moved to
    // make room for the keys added (the editor sends a track's keys in row order, which moves
    // none; keys added in reverse move every key after them). The message that reaches the bound
    // is the pass's last; the rest waits in the buffer and the socket for later passes.
    static constexpr size_t kMessagesPerPoll = 1024;
    static constexpr size_t kKeyMovesPerPoll = size_t(1) << 20;

    enum class State { Off, Waiting, Connecting, Greeting, Connected };

    SyncClient(SyncHost& host, SyncAddress address);
    ~SyncClient();
    SyncClient(const SyncClient&) = delete;
    SyncClient& operator=(const SyncClient&) = delete;

    // Looks the address up (a name is looked up here, once, never in a frame) and starts the
    // first attempt. False, said on standard error, when the address cannot be found.
    bool start(double nowMs);
    // One pass: the connection brought on, the editor's messages applied, the show's sent.
    // Never waits.
    void poll(double nowMs);

    State state() const { return state_; }
    bool connected() const { return state_ == State::Connected; }
    // The tracks asked for on this connection, in order.
    size_t tracksRequested() const { return requested_.size(); }

private:
    void beginAttempt(double nowMs);
    void attemptFailed(double nowMs, int error);
    void drop(double nowMs, const char* why);
    void finishConnect(double nowMs);
    // A pass: its work so far, the keys the show holds in all, and what its messages ask of the
    // show beyond keys, done once at its end (only the last row and pause flag count, and one
    // save: a flood of them costs one).
    struct Pass {
        static constexpr size_t kUncounted = ~size_t(0);
        size_t messages = 0, keyMoves = 0, keysInAll = kUncounted;   // counted when a key is added
        bool seek = false, pause = false, save = false;
        uint32_t row = 0;
        bool paused = false;
        bool spent() const { return messages >= kMessagesPerPoll || keyMoves >= kKeyMovesPerPoll; }
    };
    bool receive(double nowMs);
    bool handleBuffered(double nowMs, Pass& pass);
    bool apply(const sync::Message& m, Pass& pass);
    void refuseKey(const Track& track);
    void queueRequests();
    void queueRow();
    bool flush(double nowMs);
    Track* trackAt(uint32_t index);
    void shutSocket();

    SyncHost& host_;
    SyncAddress address_;
    std::string where_;   // HOST:PORT, as said in lines
    std::vector<sockaddr_storage> addresses_;
    std::vector<socklen_t> addressLengths_;
    size_t nextAddress_ = 0;
    int fd_ = -1;
    State state_ = State::Off;
    double since_ = 0;      // when the attempt or the greeting began
    double retryAt_ = 0;
    bool saidAbsent_ = false;   // the editor's absence is said once, until it is there again
    bool saidFull_ = false;     // keys past the bounds are said once a connection
    std::vector<uint8_t> in_, out_;
    size_t inFill_ = 0, outFill_ = 0;
    std::vector<std::string> requested_;   // the editor's track indexes: names in request order
    size_t nextRequest_ = 0;
    int64_t lastRowSent_ = -1;
    long tracksVersion_ = 0;   // the host's tracks as this connection asked for them
};

}  // namespace tracks
