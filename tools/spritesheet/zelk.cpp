#include "tools/spritesheet/paint.h"

// A round, friendly creature seen from the front, 256 x 256, lit from the
// upper left. Everything but the eyes and the rim stays light so that the
// player colour shows.
namespace {

const Vec2 BODY_CENTRE = {128, 118};
const Vec2 BODY_RADII = {100, 90};

float ears(Vec2 p)
{
    return sd_union(sd_ellipse(p, {62, 196}, {24, 32}, 0.55f),
                    sd_ellipse(p, {194, 196}, {24, 32}, -0.55f));
}

float feet(Vec2 p)
{
    return sd_union(sd_ellipse(p, {88, 36}, {32, 17}), sd_ellipse(p, {168, 36}, {32, 17}));
}

// the body with a tuft of fur on top
float body(Vec2 p)
{
    float tuft = sd_union(sd_ellipse(p, {120, 210}, {10, 16}, 0.35f), sd_ellipse(p, {136, 212}, {9, 14}, -0.4f));
    return sd_union(sd_ellipse(p, BODY_CENTRE, BODY_RADII), tuft);
}

// lighter toward the upper left, a little darker at the rim
Color body_shade(Vec2 p)
{
    Vec2 light = {BODY_CENTRE.x - 40, BODY_CENTRE.y + 45};
    float falloff = clamp01(length(p - light) / 190);
    float rim = clamp01(1 + body(p) / 14);
    return grey(1.0f - 0.22f * falloff * falloff - 0.08f * rim);
}

void eye_draw(const Picture &picture, Vec2 centre)
{
    paint(picture, [=](Vec2 p) { return sd_ellipse(p, centre, {17, 23}); }, grey(0.1f));
    paint(picture, [=](Vec2 p) { return sd_circle(p, centre + Vec2{-5, 8}, 7); }, grey(1));
    paint(picture, [=](Vec2 p) { return sd_circle(p, centre + Vec2{6, -9}, 3.5f); }, grey(1, 0.8f));
}

}  // namespace

void zelk_draw(const Picture &picture)
{
    // the shadow grounds it on its hex
    paint(picture, [](Vec2 p) { return sd_ellipse(p, {128, 30}, {88, 16}); }, grey(0, 0.35f), 12);

    paint(picture, [](Vec2 p) { return sd_union(ears(p), feet(p)) - 6; }, OUTLINE);
    paint(picture, ears, grey(0.82f));
    paint(picture, [](Vec2 p) { return sd_ellipse(p, {64, 194}, {11, 17}, 0.55f); }, grey(0.62f));
    paint(picture, [](Vec2 p) { return sd_ellipse(p, {192, 194}, {11, 17}, -0.55f); }, grey(0.62f));
    paint(picture, feet, grey(0.78f));
    paint_outlined(picture, body, 6, body_shade);

    // a paler belly, faded into the body
    paint(picture, [](Vec2 p) { return sd_ellipse(p, {128, 78}, {56, 40}); }, grey(1, 0.7f), 14);

    eye_draw(picture, {98, 138});
    eye_draw(picture, {158, 138});
    // cheeks take a deeper shade of the player colour
    paint(picture, [](Vec2 p) { return sd_ellipse(p, {70, 108}, {16, 10}); }, grey(0.55f, 0.45f), 6);
    paint(picture, [](Vec2 p) { return sd_ellipse(p, {186, 108}, {16, 10}); }, grey(0.55f, 0.45f), 6);
    // the smile: the lower arc from 210 to 330 degrees
    paint(picture, [](Vec2 p) { return sd_arc(p, {128, 116}, 20, 3.67f, 5.76f, 4.5f); }, grey(0.12f));
}
