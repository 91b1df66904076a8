/*
 * Lays out the sheet and fills it by handing each picture's draw function the shared canvas and
 * its own rectangle.
 */
#include "tools/spritesheet/paint.h"

// The game's sprite table looks for the pictures exactly here.
const SheetRect SHEET_RECTS[SPRITE_COUNT] = {
    {0, 0, 0, 0},
    {20, 20, 256, 256},   // SPRITE_ZELK
    {20, 400, 256, 256},  // SPRITE_OBJECT
    {20, 290, 250, 100},  // SPRITE_MOVE
    {280, 290, 250, 100}, // SPRITE_ATTACK
    {300, 20, 128, 128},  // SPRITE_BOX
    {450, 20, 128, 128},  // SPRITE_BOX_CHECKED
    {300, 160, 128, 128}, // SPRITE_ARROW
};

Canvas sheet_draw()
{
    typedef void (*Draw)(const Picture &);
    // Entries must follow the `SpriteId` order, because the loop pairs `draws[id]` with
    // `SHEET_RECTS[id]`. Slot 0 is null, so the loop has to start at SPRITE_ZELK.
    const Draw draws[SPRITE_COUNT] = {
        nullptr, zelk_draw, rock_draw, move_arrow_draw, attack_arrow_draw,
        box_draw, box_checked_draw, left_arrow_draw,
    };
    Canvas canvas = {SHEET_WIDTH, SHEET_HEIGHT,
                     std::vector<Color>((size_t)SHEET_WIDTH * SHEET_HEIGHT, Color{0, 0, 0, 0})};
    for (uint32_t id = SPRITE_ZELK; id < SPRITE_COUNT; id++)
        draws[id](Picture{&canvas, SHEET_RECTS[id]});
    return canvas;
}
