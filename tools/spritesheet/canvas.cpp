/*
 * Paints distance shapes onto the shared canvas and later turns the result into straight colours.
 * Painting keeps canvas colours multiplied by their alpha, and the conversion divides that out
 * again, so the two must agree. Order matters: each call lays its shape over what earlier calls
 * left.
 */
#include <deque>

#include "tools/spritesheet/paint.h"

void paint(const Picture &picture, const Shape &shape, const Shade &shade, float edge)
{
    const SheetRect &r = picture.rect;
    Canvas *canvas = picture.canvas;
    for (int y = 0; y < r.height; y++) {
        for (int x = 0; x < r.width; x++) {
            Vec2 p = {x + 0.5f, y + 0.5f};
            // With edge 1, a distance of -0.5 or less covers fully, 0 covers half and 0.5 or more
            // covers nothing.
            float coverage = clamp01(0.5f - shape(p) / edge);
            if (coverage == 0)
                continue;
            Color c = shade(p);
            float a = c.a * coverage;
            // Nothing is clipped here, so the picture's rectangle must lie inside the canvas.
            Color &dst = canvas->pixels[(size_t)(r.y + y) * canvas->width + r.x + x];
            dst = {c.r * a + dst.r * (1 - a), c.g * a + dst.g * (1 - a),
                   c.b * a + dst.b * (1 - a), a + dst.a * (1 - a)};
        }
    }
}

void paint(const Picture &picture, const Shape &shape, Color color, float edge)
{
    paint(picture, shape, [color](Vec2) { return color; }, edge);
}

void paint_outlined(const Picture &picture, const Shape &shape, float width, const Shade &shade)
{
    // The outline also fills the area under the shape, so the shape's soft edge blends into the
    // rim and not into the background.
    paint(picture, [&](Vec2 p) { return shape(p) - width; }, OUTLINE);
    paint(picture, shape, shade);
}

std::vector<Color> canvas_straight_colors(const Canvas &canvas)
{
    std::vector<Color> out(canvas.pixels.size());
    std::vector<bool> reached(out.size());
    std::deque<size_t> frontier;
    for (size_t i = 0; i < out.size(); i++) {
        const Color &c = canvas.pixels[i];
        if (c.a > 0) {
            out[i] = {c.r / c.a, c.g / c.a, c.b / c.a, c.a};
            reached[i] = true;
            frontier.push_back(i);
        }
    }
    // breadth first from every painted pixel: each empty one is reached
    // first from (about) the nearest
    const int w = canvas.width, h = canvas.height;
    while (!frontier.empty()) {
        size_t i = frontier.front();
        frontier.pop_front();
        int x = (int)(i % w), y = (int)(i / w);
        const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
        for (int k = 0; k < 4; k++) {
            int nx = x + dx[k], ny = y + dy[k];
            if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                continue;
            size_t n = (size_t)ny * w + nx;
            if (reached[n])
                continue;
            // Marked when queued, so no pixel enters the queue twice.
            reached[n] = true;
            out[n] = {out[i].r, out[i].g, out[i].b, 0};
            frontier.push_back(n);
        }
    }
    return out;
}
