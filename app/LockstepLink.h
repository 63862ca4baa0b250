#pragma once
// The game's end of the lockstep link (kart --lockstep FD): a connected stream socket to a room
// hub that another process runs (a test running several games). The hub decides when the game
// steps: before each frame the game waits for the hub's word, taking in the room messages the
// hub delivered since the last frame; after the frame it sends what its room link did in it
// and says it is done. The room service's link runs over it (transport()), and its server
// clock is the hub's, as the word to step gives it. The records are in LockstepWire.h.
//
//   auto link = std::make_shared<LockstepLink>(fd);
//   RoomService room(link->transport());
//   while (link->awaitStep()) { runtime.step(dt); if (!link->endFrame()) break; }
//
// The hub closing the socket ends the link with no failure; a read or write error or a
// malformed record ends it with failure() saying what. What the room link still sends after
// the end (its close, as the game shuts down) goes out when the link goes, unless writing
// failed.

#include "app/LockstepWire.h"

#include "engine/platform/room/RoomTransport.h"

#include <memory>
#include <string>
#include <vector>

class LockstepLink : public std::enable_shared_from_this<LockstepLink> {
public:
    // Takes over `fd` (closed when the link goes).
    explicit LockstepLink(int fd);
    ~LockstepLink();
    LockstepLink(const LockstepLink&) = delete;
    LockstepLink& operator=(const LockstepLink&) = delete;

    // Waits for the hub's word to step one frame. False once the link has ended.
    bool awaitStep();
    // Sends what the room link did during the frame and that the frame is done. False once
    // the link has ended.
    bool endFrame();

    bool isEnded() const { return m_ended; }
    // Why the link ended, when it was not the hub closing it; empty otherwise.
    const std::string& failure() const { return m_failure; }
    // The hub's clock as the last word to step gave it, in seconds.
    double serverTime() const { return m_serverTime; }
    // A room transport over this link (the link lives as long as any of them).
    std::unique_ptr<engine::RoomTransport> transport();

private:
    friend class LockstepTransport;
    void queue(lockstep::Kind kind, const std::vector<uint8_t>& data = {}, bool withReliable = false, bool reliable = false);
    bool flush();
    void end(std::string failure);

    int m_fd = -1;
    bool m_ended = false;
    bool m_writeFailed = false;
    std::string m_failure;
    double m_serverTime = 0.0;
    std::vector<uint8_t> m_out;
    lockstep::RecordReader m_reader;
    std::vector<engine::RoomTransportEvent> m_events;
};
