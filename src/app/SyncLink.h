// The author mode's link to a sync-tracker editor (--sync HOST:PORT): the show as the client's
// host — its tracks, its row, the author's seek and pause, the save of the keys — and the client.
#pragma once

#include <string>

#include "tracks/SyncClient.h"

class DemoEngine;
namespace author {
struct AuthorState;
}

class SyncLink final : public tracks::SyncHost {
public:
    SyncLink(DemoEngine& engine, author::AuthorState& state, const tracks::SyncAddress& address);
    // At start-up (looks the host up), and once a pass of the live loop.
    void start(double nowMs) { client_.start(nowMs); }
    void poll(double nowMs) { client_.poll(nowMs); }
    const tracks::SyncClient& client() const { return client_; }

    // The document the editor's keys are saved in: the <tracks> section's file, else one named
    // after the script (demotest.xml: demotest.rocket).
    std::string documentName() const;

    tracks::TrackSet& syncTracks() override;
    long syncTracksVersion() override;
    double syncRow() override;
    bool syncPaused() override;
    void syncSeek(uint32_t row) override;
    void syncPause(bool paused) override;
    void syncSave() override;

private:
    DemoEngine& engine_;
    author::AuthorState& state_;
    tracks::SyncClient client_;
};
