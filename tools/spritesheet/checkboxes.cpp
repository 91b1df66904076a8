#include "tools/spritesheet/paint.h"

// The settings checkboxes, 128 x 128: a white rounded frame around a dimmed
// inside, and the same with a bold tick.
namespace {

const float RING = 11;

float frame(Vec2 p)
{
    return sd_rounded_box(p, {64, 64}, {52, 52}, 22);
}

float tick(Vec2 p)
{
    return sd_union(sd_capsule(p, {34, 68}, {56, 44}, 10), sd_capsule(p, {56, 44}, {96, 94}, 10));
}

}  // namespace

void box_draw(const Picture &picture)
{
    paint(picture, [](Vec2 p) { return frame(p) + RING; }, grey(0.05f, 0.45f));
    // dark on both sides of the white ring, for light and dark backgrounds
    paint(picture, [](Vec2 p) { return sd_subtract(frame(p) - 3, frame(p) + RING + 3); }, OUTLINE);
    paint(picture, [](Vec2 p) { return sd_subtract(frame(p), frame(p) + RING); }, grey(1));
}

void box_checked_draw(const Picture &picture)
{
    box_draw(picture);
    paint_outlined(picture, tick, 4, [](Vec2) { return grey(1); });
}
