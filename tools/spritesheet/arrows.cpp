#include "tools/spritesheet/paint.h"

// The move arrow, the attack sword (both 250 x 100, pointing right, stretched
// from hex centre to hex centre) and the editor's chunky left arrow.
namespace {

// brighter inside than at the rim, the same under any rotation
Shade bevel(Shape shape, float depth)
{
    return [=](Vec2 p) { return grey(0.8f + 0.2f * clamp01(-shape(p) / depth)); };
}

float move_arrow(Vec2 p)
{
    float head = sd_polygon(p, {{156, 84}, {232, 50}, {156, 16}}) - 6;
    float shaft = sd_capsule(p, {96, 50}, {160, 50}, 14);
    // a trail of dots says "walks there"; it starts clear of the walker's face
    float trail = sd_union(sd_circle(p, {48, 50}, 8), sd_circle(p, {72, 50}, 10.5f));
    return sd_union(sd_union(head, shaft), trail);
}

float sword(Vec2 p)
{
    // the hilt starts a little way out, so it does not hide the attacker's face
    float pommel = sd_circle(p, {46, 50}, 11);
    float grip = sd_rounded_box(p, {68, 50}, {18, 8}, 4);
    float guard = sd_rounded_box(p, {92, 50}, {8, 40}, 6);
    float blade = sd_polygon(p, {{98, 66}, {196, 66}, {240, 50}, {196, 34}, {98, 34}});
    return sd_union(sd_union(pommel, grip), sd_union(guard, blade));
}

// the game may draw the picture mirrored top to bottom, so the light falls on
// the blade's ridge rather than on one side
Color sword_shade(Vec2 p)
{
    float from_ridge = fabsf(p.y - 50);
    if (p.x < 98)
        return grey(0.82f - 0.12f * clamp01(from_ridge / 12));
    return grey(1.0f - 0.22f * clamp01((from_ridge - 2) / 8));
}

float left_arrow(Vec2 p)
{
    float head = sd_polygon(p, {{24, 64}, {62, 104}, {62, 24}}) - 6;
    float shaft = sd_rounded_box(p, {86, 64}, {30, 19}, 6);
    return sd_union(head, shaft);
}

}  // namespace

void move_arrow_draw(const Picture &picture)
{
    paint_outlined(picture, move_arrow, 5, bevel(move_arrow, 10));
}

void attack_arrow_draw(const Picture &picture)
{
    paint_outlined(picture, sword, 5, sword_shade);
    // bands wound round the grip
    for (float x : {58.0f, 68.0f, 78.0f})
        paint(picture, [x](Vec2 p) { return sd_capsule(p, {x, 43}, {x, 57}, 1.5f); }, grey(0.4f));
}

void left_arrow_draw(const Picture &picture)
{
    paint_outlined(picture, left_arrow, 6, bevel(left_arrow, 12));
}
