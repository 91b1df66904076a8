// Pacing the loop where the swap does not wait for the display: a frame that
// ends early is followed by a wait to the end of its 60th of a second.
#include "host/host.h"

#include <errno.h>
#include <time.h>

void frame_pacer_start(FramePacer *pacer, int64_t now_ns)
{
    pacer->deadline_ns = now_ns + FRAME_PERIOD_NS;
}

int64_t frame_pacer_wait(FramePacer *pacer, int64_t now_ns)
{
    if (now_ns >= pacer->deadline_ns) {
        // a late frame banks nothing: no burst of short frames to catch up
        pacer->deadline_ns = now_ns + FRAME_PERIOD_NS;
        return 0;
    }
    int64_t wait = pacer->deadline_ns - now_ns;
    pacer->deadline_ns += FRAME_PERIOD_NS;
    return wait;
}

int64_t monotonic_ns(void)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void sleep_ns(int64_t duration_ns)
{
    timespec left = {time_t(duration_ns / 1000000000), long(duration_ns % 1000000000)};
    // a signal cuts the sleep short; the rest is still owed
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}
