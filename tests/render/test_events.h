// Events as the host queues them, for tests that feed widgets directly.
#pragma once

#include "tests/test_host.h"

// A button press at a point in window-height units.
inline PlatformEvent mouse_press(const TestHost &host, float x, float y, uint8_t button)
{
    PlatformEvent ev = {};
    ev.kind = EVENT_MOUSE_DOWN;
    ev.mouse.x = int32_t(x * float(host.height()));
    ev.mouse.y = int32_t(y * float(host.height()));
    ev.mouse.button = button;
    return ev;
}
