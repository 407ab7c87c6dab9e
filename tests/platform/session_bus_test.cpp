// The window library is never left to start a session bus: an address is named where none is,
// and a session's own is kept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/SessionBus.h"

TEST(SessionBus, NoneNamedGetsAnAddressWhereNoBusIsAndASessionsOwnIsKept) {
    const struct {
        const char* before;   // nullptr: not set
        std::string after;
    } cases[] = {
        {nullptr, "unix:path=/nonexistent/lumo-no-session-bus"},
        {"unix:path=/run/user/1000/bus", "unix:path=/run/user/1000/bus"},
    };
    for (const auto& c : cases) {
        if (c.before)
            setenv("DBUS_SESSION_BUS_ADDRESS", c.before, 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        platform::noSessionBusLaunch();
        const char* now = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now, c.after);
    }
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}
