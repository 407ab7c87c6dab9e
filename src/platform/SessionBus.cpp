/*
 * Points the D-Bus session address at a path with no bus, unless an address is already set.
 */
#include "platform/SessionBus.h"

#include <cstdlib>

namespace platform {

void noSessionBusLaunch() {
#if defined(__unix__)
    // The last argument 0 keeps an address that is already set.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lumo-no-session-bus", 0);
#endif
}

}  // namespace platform
