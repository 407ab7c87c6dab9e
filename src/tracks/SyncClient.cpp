/*
 * Keeps a nonblocking TCP connection to the sync editor as a small state machine that poll drives
 * each frame. start resolves the address once, beginAttempt and attemptFailed walk the resulting
 * addresses, finishConnect queues the greeting, and receive waits for the editor's reply before
 * track requests go out. Bytes pass through two fixed buffers, in_ and out_, which recv and send
 * fill and drain, compacted with memmove after each use. Incoming messages are applied in bounded
 * passes; the row, pause and save they ask for reach the host once, at the end of a pass. Failures
 * close the socket through shutSocket, which clears all per-connection state, and end in Waiting
 * until retryAt_ once no address is left.
 */
#include "tracks/SyncClient.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/Log.h"

namespace tracks {
namespace {

constexpr size_t kAddressesMax = 8;   // of a name's addresses, the first few are tried

// Accepts one to five ASCII digits, so the value cannot overflow before the range check. Both '0'
// and '70000' are refused, while '01338' reads as 1338.
bool parsePort(std::string_view text, uint16_t& port) {
    if (text.empty() || text.size() > 5) return false;
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + uint32_t(c - '0');
    }
    if (value < 1 || value > 65535) return false;
    port = uint16_t(value);
    return true;
}

}  // namespace

// A leading '[' selects the bracketed form: the host is what lies between the brackets, and the
// port follows the ':' right after ']'. Otherwise the last ':' splits host from port, so an
// unbracketed IPv6 address leaves a ':' in the host and is refused. Example: '[::1]:1338' gives
// close = 4, host '::1', port '1338'. out is set only when every check passes.
bool parseSyncAddress(std::string_view text, SyncAddress& out, std::string& why) {
    std::string_view host, port;
    if (!text.empty() && text[0] == '[') {
        const size_t close = text.find(']');
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            why = "'" + std::string(text) + "' is not [ADDRESS]:PORT";
            return false;
        }
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        const size_t colon = text.rfind(':');
        if (colon == std::string_view::npos) {
            why = "'" + std::string(text) + "' is not HOST:PORT (the editor listens on 1338: localhost:1338)";
            return false;
        }
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (host.find(':') != std::string_view::npos) {
            why = "'" + std::string(text) + "': an IPv6 address goes in brackets, as [::1]:1338";
            return false;
        }
    }
    if (host.empty() || host.size() > 253) {
        why = "'" + std::string(text) + "' names no host";
        return false;
    }
    // A space, a control byte or a '/' in the host is refused; every other byte is left for the
    // resolver to judge.
    for (char c : host)
        if (static_cast<unsigned char>(c) <= ' ' || c == '/') {
            why = "'" + std::string(text) + "' is not a host name or address";
            return false;
        }
    if (!parsePort(port, out.port)) {
        why = "'" + std::string(port) + "' is not a port from 1 to 65535";
        return false;
    }
    out.host = std::string(host);
    return true;
}

// where_ puts brackets back around an IPv6 host, so log lines show the same form that
// parseSyncAddress accepts.
SyncClient::SyncClient(SyncHost& host, SyncAddress address)
    : host_(host), address_(std::move(address)), in_(kReceiveBytes), out_(kSendBytes) {
    const bool v6 = address_.host.find(':') != std::string::npos;
    where_ = (v6 ? "[" + address_.host + "]" : address_.host) + ":" + std::to_string(address_.port);
    requested_.reserve(kMaxTracks);
}

SyncClient::~SyncClient() { shutSocket(); }

// getaddrinfo runs here, once, and its results are copied so that every later attempt reuses them.
// AI_NUMERICSERV holds because the port is passed as digits. State Off, returned with false, makes
// poll do nothing afterwards.
bool SyncClient::start(double nowMs) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(address_.port);
    const int error = getaddrinfo(address_.host.c_str(), port.c_str(), &hints, &found);
    if (error != 0) {
        platform::warn("sync", "cannot find the editor's host %s: %s; the show goes on without it", where_.c_str(),
                       gai_strerror(error));
        state_ = State::Off;
        return false;
    }
    addresses_.clear();
    addressLengths_.clear();
    // Entries whose length does not fit a sockaddr_storage are skipped, and at most kAddressesMax
    // are kept, in the resolver's order.
    for (addrinfo* a = found; a && addresses_.size() < kAddressesMax; a = a->ai_next) {
        if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
        sockaddr_storage s{};
        std::memcpy(&s, a->ai_addr, a->ai_addrlen);
        addresses_.push_back(s);
        addressLengths_.push_back(a->ai_addrlen);
    }
    freeaddrinfo(found);
    if (addresses_.empty()) {
        platform::warn("sync", "%s has no address to reach; the show goes on without the editor", where_.c_str());
        state_ = State::Off;
        return false;
    }
    nextAddress_ = 0;
    beginAttempt(nowMs);
    return true;
}

// Clears everything tied to one connection, so a new one starts with empty buffers and no track
// requested. lastRowSent_ goes back to -1 so the row is sent afresh. saidAbsent_ and the address
// list survive.
void SyncClient::shutSocket() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    inFill_ = outFill_ = 0;
    requested_.clear();
    nextRequest_ = 0;
    lastRowSent_ = -1;
    saidFull_ = false;
}

// Starts connecting to the next address; a refusal at once moves on to the one after.
void SyncClient::beginAttempt(double nowMs) {
    // nextAddress_ is advanced before connecting, so a later attemptFailed or timeout continues
    // with the address after this one.
    while (nextAddress_ < addresses_.size()) {
        const sockaddr_storage& a = addresses_[nextAddress_];
        const socklen_t length = addressLengths_[nextAddress_];
        ++nextAddress_;
        fd_ = socket(a.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        // An address whose socket cannot be made is skipped without a line.
        if (fd_ < 0) continue;
        const int one = 1;
        // Each message is a few bytes; without TCP_NODELAY, small sends could be held back by the
        // kernel.
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        since_ = nowMs;
        // A nonblocking connect may still finish at once, as to a local address; then the greeting
        // is queued straight away.
        if (connect(fd_, reinterpret_cast<const sockaddr*>(&a), length) == 0) {
            finishConnect(nowMs);
            return;
        }
        // EINPROGRESS leaves the outcome to poll, which checks writability and then SO_ERROR.
        if (errno == EINPROGRESS) {
            state_ = State::Connecting;
            return;
        }
        const int error = errno;
        shutSocket();
        // On the last address the failure goes to attemptFailed with its own errno. If socket()
        // failed on every address, the loop ends instead and reports ECONNREFUSED.
        if (nextAddress_ == addresses_.size()) {
            attemptFailed(nowMs, error);
            return;
        }
    }
    attemptFailed(nowMs, ECONNREFUSED);
}

// Moves to the next address while any is left. Once all have failed, it logs once until a
// connection succeeds and waits kRetryMs; poll then restarts from the first address.
void SyncClient::attemptFailed(double nowMs, int error) {
    shutSocket();
    if (nextAddress_ < addresses_.size()) {
        beginAttempt(nowMs);
        return;
    }
    if (!saidAbsent_)
        platform::warn("sync", "no editor at %s (%s); the show goes on with its keys and tries again every %d s",
                       where_.c_str(), std::strerror(error), int(kRetryMs / 1000));
    saidAbsent_ = true;
    state_ = State::Waiting;
    retryAt_ = nowMs + kRetryMs;
}

// Ends the connection with one line, and tries again later.
void SyncClient::drop(double nowMs, const char* why) {
    // Unlike attemptFailed, a drop always logs a line. It also sets saidAbsent_, so the retries
    // that follow fail quietly.
    platform::warn("sync", "%s: %s; the connection is closed, the show goes on with its keys and tries again "
                   "every %d s", where_.c_str(), why, int(kRetryMs / 1000));
    saidAbsent_ = true;
    shutSocket();
    state_ = State::Waiting;
    retryAt_ = nowMs + kRetryMs;
}

// Records the tracks version this connection asks for, so poll can notice a reload. On a fresh
// connection out_ holds nothing yet, and the following flush sends the greeting.
void SyncClient::finishConnect(double nowMs) {
    tracksVersion_ = host_.syncTracksVersion();
    state_ = State::Greeting;
    since_ = nowMs;
    std::memcpy(out_.data(), sync::kShowGreeting.data(), sync::kShowGreeting.size());
    outFill_ = sync::kShowGreeting.size();
}

// index is below requested_.size(), because readMessage refuses larger track indexes. The result
// is null when no track of that name exists any more.
Track* SyncClient::trackAt(uint32_t index) {
    TrackSet& set = host_.syncTracks();
    const std::string& name = requested_[index];
    // The set as it was asked for, unless a reload has changed it since.
    if (index < set.size() && set.at(index).name() == name) return &set.at(index);
    return set.find(name);
}

// A key past the bounds is left out, said once a connection; the editor stays connected (it
// would send the same keys again on a new one).
void SyncClient::refuseKey(const Track& track) {
    if (!saidFull_)
        platform::warn("sync", "%s: track '%s' is full (at most %zu keys a track, %zu in all): the editor's new "
                       "keys past that are left out; the connection stays", where_.c_str(), track.name().c_str(),
                       kMaxKeysPerTrack, kMaxKeysInAll);
    saidFull_ = true;
}

// Applies key messages to the tracks at once; seek, pause and save are only recorded in the pass.
// Every message counts toward the pass bound, and keyMoves adds the keys that setKey or deleteKey
// shifted.
bool SyncClient::apply(const sync::Message& m, Pass& pass) {
    ++pass.messages;
    switch (m.op) {
        case sync::Op::SetKey: {
            Track* track = trackAt(m.track);
            if (!track) return true;   // a track a reload took away
            // Only a key on a new row grows a track, so replacing an existing key is never refused
            // by the bounds.
            const bool adds = !track->hasKeyOn(m.key.row);
            // Counted once a pass, then kept as keys come and go.
            if (adds && pass.keysInAll == Pass::kUncounted) pass.keysInAll = host_.syncTracks().keyCount();
            // Example: a track already holding kMaxKeysPerTrack keys still takes a new value on an
            // existing row, but refuses a key on a new row.
            if (adds && (track->keys().size() >= kMaxKeysPerTrack || pass.keysInAll >= kMaxKeysInAll)) {
                refuseKey(*track);
                return true;
            }
            pass.keyMoves += track->setKey(m.key);
            if (adds) ++pass.keysInAll;
            return true;
        }
        case sync::Op::DeleteKey: {
            Track* track = trackAt(m.track);
            size_t moved = 0;
            if (track && track->deleteKey(m.key.row, &moved)) {
                pass.keyMoves += moved;
                // The running total is kept only once it has been counted; an uncounted pass
                // leaves it to be summed when a key is next added.
                if (pass.keysInAll != Pass::kUncounted) --pass.keysInAll;
            }
            return true;
        }
        case sync::Op::SetRow:
            pass.seek = true;
            pass.row = m.row;
            return true;
        case sync::Op::Pause:
            pass.pause = true;
            pass.paused = m.pause;
            return true;
        case sync::Op::SaveTracks: pass.save = true; return true;
        // readMessage reports a GetTrack byte as Bad, so no such message reaches this point.
        case sync::Op::GetTrack: break;
    }
    return true;
}

// Applies the whole messages the buffer holds, until the pass is spent. False when the
// connection ended.
bool SyncClient::handleBuffered(double nowMs, Pass& pass) {
    size_t at = 0;
    while (!pass.spent()) {
        sync::Message m;
        size_t used = 0;
        const char* why = nullptr;
        // requested_.size() bounds the track indexes the editor may use: only the tracks asked for
        // on this connection.
        const sync::Read r = sync::readMessage(in_.data() + at, inFill_ - at, requested_.size(), m, used, why);
        if (r == sync::Read::NeedMore) break;
        if (r == sync::Read::Bad) {
            drop(nowMs, (std::string("the editor sent ") + why).c_str());
            return false;
        }
        at += used;
        if (!apply(m, pass)) return false;
    }
    // The leftover tail, either a partial message or what a spent pass left unread, moves to the
    // front so the next recv appends after it.
    std::memmove(in_.data(), in_.data() + at, inFill_ - at);
    inFill_ -= at;
    return true;
}

// Reads what the socket holds and applies every whole message until the pass is spent; then
// the row, pause and save asked for. False when the connection ended.
bool SyncClient::receive(double nowMs) {
    Pass pass;
    // Alternates between applying what in_ holds and reading more. It stops when the pass is
    // spent, when the socket has nothing more, or when in_ is full.
    while (state_ == State::Greeting || !pass.spent()) {
        if (state_ == State::Connected && !handleBuffered(nowMs, pass)) return false;
        if (pass.spent() || inFill_ == in_.size()) break;
        const ssize_t n = recv(fd_, in_.data() + inFill_, in_.size() - inFill_, MSG_DONTWAIT);
        // recv returning 0 means the editor closed the connection; EINTR and the would-block codes
        // just end this pass's reading.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            drop(nowMs, n == 0 ? "the editor went away" : std::strerror(errno));
            return false;
        }
        if (n < 0) break;
        inFill_ += size_t(n);
        // The first 12 bytes must be the editor's greeting; fewer keep the loop reading. Any bytes
        // after the greeting stay in in_ as the first messages.
        if (state_ == State::Greeting) {
            const size_t want = sync::kEditorGreeting.size();
            if (inFill_ < want) continue;
            if (std::memcmp(in_.data(), sync::kEditorGreeting.data(), want) != 0) {
                drop(nowMs, "the server did not greet as a sync-tracker editor");
                return false;
            }
            std::memmove(in_.data(), in_.data() + want, inFill_ - want);
            inFill_ -= want;
            state_ = State::Connected;
            saidAbsent_ = false;
            platform::warn("sync", "connected to the editor at %s: asking for %zu tracks", where_.c_str(),
                           host_.syncTracks().size());
            // Track requests go out only after the greeting, and their order fixes the indexes the
            // editor will use.
            queueRequests();
        }
    }
    // Applied in the order pause, seek, save, each at most once a pass, with the last value any
    // message asked for.
    if (pass.pause) host_.syncPause(pass.paused);
    if (pass.seek) {
        lastRowSent_ = pass.row;   // the editor is there already: no echo
        host_.syncSeek(pass.row);
    }
    if (pass.save) host_.syncSave();
    return true;
}

// Asks for tracks in the set's order, starting from nextRequest_, up to kMaxTracks on one
// connection. A zero from writeGetTrack ends this call, and poll calls again on later passes.
void SyncClient::queueRequests() {
    const TrackSet& set = host_.syncTracks();
    while (nextRequest_ < set.size() && requested_.size() < kMaxTracks) {
        const std::string& name = set.at(nextRequest_).name();
        const size_t n = sync::writeGetTrack(name, out_.data() + outFill_, out_.size() - outFill_);
        if (n == 0) return;   // the rest when the editor has taken these
        outFill_ += n;
        requested_.push_back(name);
        ++nextRequest_;
    }
}

// Sends the row only while playing and only when it has changed. The row is floor(syncRow) clamped
// to 0..kMaxRow, and NaN gives 0. Example: 12.7 sends 12; a later call at 12.9 sends nothing.
void SyncClient::queueRow() {
    if (host_.syncPaused()) return;
    const double at = host_.syncRow();
    const int64_t row = at > 0 ? int64_t(std::min(std::floor(at), double(kMaxRow))) : 0;
    if (row == lastRowSent_) return;
    const size_t n = sync::writeSetRow(uint32_t(row), out_.data() + outFill_, out_.size() - outFill_);
    if (n == 0) return;   // the editor is not reading: the next row goes when it does
    outFill_ += n;
    lastRowSent_ = row;
}

// Sends as much of out_ as the socket takes and keeps the rest at the front. MSG_NOSIGNAL keeps a
// closed peer from raising SIGPIPE. True means the connection is still open, whether or not
// everything was sent.
bool SyncClient::flush(double nowMs) {
    while (outFill_ > 0) {
        const ssize_t n = send(fd_, out_.data(), outFill_, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
        if (n <= 0) {
            drop(nowMs, n < 0 ? std::strerror(errno) : "the editor went away");
            return false;
        }
        std::memmove(out_.data(), out_.data() + n, outFill_ - size_t(n));
        outFill_ -= size_t(n);
    }
    return true;
}

// One frame's work, without blocking. Waiting retries once retryAt_ passes; Connecting checks the
// pending connect with a zero-timeout poll; an open connection then sends and receives.
void SyncClient::poll(double nowMs) {
    switch (state_) {
        case State::Off: return;
        case State::Waiting:
            if (nowMs < retryAt_) return;
            nextAddress_ = 0;
            beginAttempt(nowMs);
            return;
        case State::Connecting: {
            pollfd p{fd_, POLLOUT, 0};
            // The socket is not writable yet. The attempt gets kConnectTimeoutMs before poll moves
            // on to the next address.
            if (::poll(&p, 1, 0) <= 0) {
                if (nowMs - since_ > kConnectTimeoutMs) attemptFailed(nowMs, ETIMEDOUT);
                return;
            }
            int error = 0;
            socklen_t length = sizeof error;
            // Writability alone does not mean success; SO_ERROR holds the result of the connect.
            if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
            if (error != 0) {
                attemptFailed(nowMs, error);
                return;
            }
            finishConnect(nowMs);
            // This is a break, not a return, so the greeting just queued goes out in this same
            // pass.
            break;
        }
        case State::Greeting:
        case State::Connected: break;
    }
    if (state_ == State::Greeting && nowMs - since_ > kGreetingTimeoutMs) {
        drop(nowMs, "no greeting from the server");
        return;
    }
    // A reload renumbers the tracks that the editor's indexes refer to. The connection is
    // therefore remade and every track is asked for again.
    if (host_.syncTracksVersion() != tracksVersion_) {
        platform::warn("sync", "the show's tracks were made anew: asking the editor at %s for them again",
                       where_.c_str());
        shutSocket();
        nextAddress_ = 0;
        beginAttempt(nowMs);
        return;
    }
    if (state_ == State::Connected) {
        queueRequests();
        queueRow();
    }
    // A send failure skips receiving. The second flush sends the requests queued when the greeting
    // arrived during receive.
    if (!flush(nowMs) || !receive(nowMs)) return;
    if (state_ == State::Connected) flush(nowMs);
}

}  // namespace tracks
