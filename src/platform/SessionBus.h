// The desktop's message bus, as the window's library would reach it.
#pragma once

namespace platform {

// With no session bus named (a console, ssh, a virtual display, a farm node), the window
// library's D-Bus client forks to start one (dbus-launch) while the window opens: beside the
// scene engine's reading thread, a child that can hang between its fork and its exec on a lock
// that thread held (the show then never opens), and a bus nothing of a show uses. This names an
// address where no bus is, so the client goes on without one at once; a session's own address
// is kept. Call before the show starts any thread (it sets the environment).
void noSessionBusLaunch();

}  // namespace platform
