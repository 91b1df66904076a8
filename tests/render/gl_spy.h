// Watches what the vertex module hands to GL. The test programs are linked
// with --wrap for glDrawArrays and the three array pointers, so every draw
// the game makes passes through here first: it is forwarded to GL as usual,
// its vertices read from the arrays and recorded as well, or dropped.
// glEnableClientState, glEnable, glDisable and glBindTexture are forwarded
// or dropped the same way. glTexImage2D can be made to fail for one size.
#pragma once

#include <vector>

#include "render/render.h"

enum SpyMode { SPY_FORWARD, SPY_RECORD, SPY_DROP };

// One vertex of a draw call as GL reads it from the arrays.
struct SpyVertex {
    float x, y;
    float u, v;
    float color[4];
};

struct GlSpy {
    SpyMode mode = SPY_FORWARD;
    std::vector<SpyVertex> vertices;
    int batches = 0;      // draw calls seen
    // a texture of this size is refused as GL refuses one it cannot hold
    int refused_width = 0, refused_height = 0;
};

GlSpy &gl_spy();
// Starts recording afresh (and forwarding).
void gl_spy_record();
// Back to plain forwarding; what was recorded stays.
void gl_spy_stop();
// Entry points of the shader attributes that do nothing, for measuring
// the game's own work with SPY_DROP.
void gl_spy_drop_procs(GlProcs *gl);
