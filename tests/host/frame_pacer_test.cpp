// The host's frame pacing on a clock the test drives: a frame that ends
// early waits out its 60th of a second, a late one does not wait and banks
// nothing, and a game resolving under the pacing takes its steps a second
// apart, as it did unpaced.
#include <gtest/gtest.h>

#include "host/host.h"
#include "tests/game/rules_support.h"

namespace {

const int64_t MS = 1000000;
const int64_t START = 5000 * MS;  // the clock does not start at 0

struct PaceCase {
    const char *frame;
    int64_t took_ns;
    int64_t want_wait_ns;
};
const PaceCase kFrames[] = {
    {"took 2 ms", 2 * MS, FRAME_PERIOD_NS - 2 * MS},
    {"took nothing", 0, FRAME_PERIOD_NS},
    {"took a period less a nanosecond", FRAME_PERIOD_NS - 1, 1},
    {"took exactly a period", FRAME_PERIOD_NS, 0},
    {"took 20 ms", 20 * MS, 0},
};

TEST(FramePacer, AFrameWaitsOutTheRestOfASixtiethOfASecond)
{
    for (const PaceCase &c : kFrames) {
        SCOPED_TRACE(c.frame);
        FramePacer pacer;
        frame_pacer_start(&pacer, START);
        EXPECT_EQ(frame_pacer_wait(&pacer, START + c.took_ns), c.want_wait_ns);
    }
    EXPECT_NEAR(double(FRAME_PERIOD_NS - 2 * MS), 14.7 * MS, 0.05 * MS);
}

// Frames as the host loop runs them: work, then the wait the pacer asks for.
struct Loop {
    FramePacer pacer;
    int64_t now = START;
    Loop() { frame_pacer_start(&pacer, now); }
    // The frame's end to the end of its wait.
    int64_t frame(int64_t work_ns)
    {
        int64_t begin = now;
        now += work_ns;
        int64_t wait = frame_pacer_wait(&pacer, now);
        EXPECT_GE(wait, 0);
        now += wait;
        return now - begin;
    }
};

TEST(FramePacer, ALateFrameIsNotMadeUpForByShortOnes)
{
    Loop loop;
    EXPECT_EQ(loop.frame(2 * MS), FRAME_PERIOD_NS);
    EXPECT_EQ(loop.frame(40 * MS), 40 * MS);
    // a full period again, not a burst of short frames to catch up
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(loop.frame(2 * MS), FRAME_PERIOD_NS) << "frame " << i << " after the late one";
}

TEST(FramePacer, UnevenFramesKeepSixtyASecond)
{
    Loop loop;
    const int64_t work[] = {1 * MS, 9 * MS, 16 * MS, 3 * MS};
    for (int i = 0; i < 600; i++)
        loop.frame(work[i % 4]);
    // each frame ends where the one before began plus a period: no drift
    EXPECT_EQ(loop.now - START, 600 * FRAME_PERIOD_NS);
}

// The host's tick count at a time on the test clock: whole milliseconds.
uint32_t ticks_at(int64_t ns)
{
    return uint32_t(ns / MS);
}

// One zelk walks a column, one cell a cycle, under paced frames of 2 ms work:
// the steps come a second apart, each within a frame of its second.
TEST(FramePacer, ResolutionStepsStayASecondApart)
{
    Zeroed<Game> game = zeroed<Game>();
    Zeroed<ScratchArena> scratch = zeroed<ScratchArena>();
    std::vector<Action> walk;
    const uint16_t STEPS = 8;
    for (uint16_t y = 0; y < STEPS; y++)
        walk.push_back(move(0, y, 0, uint16_t(y + 1)));
    set_up_game(game.get(), 1, STEPS + 1, {{0, 0, 0}, {0, STEPS, 1}}, walk);
    game->zelk_count = 1;  // the second zelk only set the board's height
    game->turn_state = TURN_RESOLVING;

    Loop loop;
    uint32_t previous_ticks = ticks_at(loop.now);
    std::vector<int64_t> step_times;
    for (int frame = 0; frame < 60 * (STEPS + 2) && game->turn_state == TURN_RESOLVING; frame++) {
        uint32_t now_ticks = ticks_at(loop.now);
        uint16_t y = game->zelks[0].pos.y;
        resolve_update(game.get(), scratch.get(), float(frame_dt(previous_ticks, now_ticks)));
        if (game->zelks[0].pos.y != y)
            step_times.push_back(loop.now - START);
        previous_ticks = now_ticks;
        loop.frame(2 * MS);
    }
    ASSERT_EQ(step_times.size(), size_t(STEPS));
    for (size_t i = 0; i < step_times.size(); i++) {
        SCOPED_TRACE(testing::Message() << "step " << i);
        int64_t since = step_times[i] - (i ? step_times[i - 1] : 0);
        // a step runs on the first frame whose time is past the interval
        EXPECT_GT(since, 1000 * MS);
        EXPECT_LE(since, 1000 * MS + 2 * FRAME_PERIOD_NS);
    }
}

}  // namespace
