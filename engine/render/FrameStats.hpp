// What the last frame cost the GPU front end, for checking that draws stay batched.
#pragma once

namespace eng {

struct FrameStats {
    int drawCalls = 0;
    int meshes = 0;          // mesh instances, blob shadows included
    long long triangles = 0; // of those instances, counted once (shadow passes aside)
    int overlayQuads = 0;    // rects, images and glyphs
};

} // namespace eng
