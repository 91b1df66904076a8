// Watches the immediate-mode calls of the vertex module. The test programs
// are linked with --wrap for glBegin, glEnd, glColor4f, glTexCoord2f and
// glVertex2f, so every call the game makes passes through here first: it is
// forwarded to GL as usual, recorded as well, or dropped. glEnable,
// glDisable and glBindTexture are forwarded or dropped the same way.
#pragma once

#include <vector>

#include "render/render.h"

enum SpyMode { SPY_FORWARD, SPY_RECORD, SPY_DROP };

// One glVertex2f with the state set before it.
struct SpyVertex {
    float x, y;
    float u, v;
    float color[4];
};

struct GlSpy {
    SpyMode mode = SPY_FORWARD;
    std::vector<SpyVertex> vertices;
    int batches = 0;      // glBegin calls seen
    SpyVertex current = {};
};

GlSpy &gl_spy();
// Starts recording afresh (and forwarding).
void gl_spy_record();
// Back to plain forwarding; what was recorded stays.
void gl_spy_stop();
