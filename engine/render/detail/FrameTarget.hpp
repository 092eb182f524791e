// The offscreen framebuffer a frame is drawn into. It is copied to the window at the end of the frame and
// keeps the last frame for read-back, so screenshots do not depend on the window's buffer swap.
#pragma once

#include "engine/render/Image.hpp"
#include "engine/render/detail/GlFunctions.hpp"

namespace eng::detail {

class FrameTarget {
public:
    void Init(const GlFunctions& gl);
    void Release();

    // Clamps to what the driver allows; returns false if the framebuffer is unusable.
    [[nodiscard]] bool Resize(int width, int height);
    [[nodiscard]] GLuint Framebuffer() const { return m_framebuffer; }
    [[nodiscard]] int Width() const { return m_width; }
    [[nodiscard]] int Height() const { return m_height; }

    void PresentToWindow() const;
    [[nodiscard]] Image Read() const;

private:
    const GlFunctions* m_gl = nullptr;
    GLuint m_framebuffer = 0;
    GLuint m_colour = 0;
    GLuint m_depth = 0;
    GLint m_maxSize = 0;
    int m_width = 0;
    int m_height = 0;
};

} // namespace eng::detail
