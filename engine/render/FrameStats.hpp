// What the last frame cost the GPU front end, for checking that draws stay batched.
#pragma once

namespace eng {

struct FrameStats {
    int drawCalls = 0;
    int meshes = 0;       // mesh instances, blob shadows included
    int overlayQuads = 0; // rects, images and glyphs
};

} // namespace eng
