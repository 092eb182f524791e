/*
 * Manages an offscreen framebuffer with one colour and one depth-stencil renderbuffer. Init only
 * creates the GL names; Resize gives them storage and leaves the framebuffer bound for drawing.
 * PresentToWindow and Read then use the stored size, so both come after a Resize. Read can also be
 * called earlier and returns an empty image.
 */
#include "engine/render/detail/FrameTarget.hpp"

#include <algorithm>
#include <cstring>

namespace eng::detail {

void FrameTarget::Init(const GlFunctions& gl) {
    m_gl = &gl;
    gl.GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &m_maxSize);
    gl.GenFramebuffers(1, &m_framebuffer);
    gl.GenRenderbuffers(1, &m_colour);
    gl.GenRenderbuffers(1, &m_depth);
}

void FrameTarget::Release() {
    // A null m_gl marks the target as not initialised, which makes a second Release harmless.
    if (m_gl == nullptr) return;
    m_gl->DeleteFramebuffers(1, &m_framebuffer);
    const GLuint buffers[] = {m_colour, m_depth};
    m_gl->DeleteRenderbuffers(2, buffers);
    m_gl = nullptr;
}

bool FrameTarget::Resize(int width, int height) {
    const GlFunctions& gl = *m_gl;
    // The inner max keeps the upper bound at 1 or more, as clamp is undefined when the bounds
    // cross. With a limit of 16384, a width of 0 becomes 1 and 20000 becomes 16384.
    width = std::clamp(width, 1, std::max(m_maxSize, 1));
    height = std::clamp(height, 1, std::max(m_maxSize, 1));
    // Bound before the early return, so the target is current even when the size is unchanged.
    gl.BindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    if (width == m_width && height == m_height) return true;
    m_width = width;
    m_height = height;
    gl.BindRenderbuffer(GL_RENDERBUFFER, m_colour);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl.BindRenderbuffer(GL_RENDERBUFFER, m_depth);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void FrameTarget::PresentToWindow() const {
    const GlFunctions& gl = *m_gl;
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Source and destination rectangles are equal, so pixels are copied one to one without
    // scaling.
    gl.BlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

Image FrameTarget::Read() const {
    Image image;
    if (m_gl == nullptr || m_width <= 0 || m_height <= 0) return image;
    const GlFunctions& gl = *m_gl;
    image.width = m_width;
    image.height = m_height;
    // Widened before multiplying, so the byte count is not computed in int.
    image.rgba.resize(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // A frame on screen is opaque whatever alpha the drawing left behind.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = 255;
    // GL rows run bottom to top; images run top to bottom.
    const std::size_t row = static_cast<std::size_t>(m_width) * 4;
    std::vector<std::uint8_t> swap(row);
    // Swaps rows from the outside in. With a height of 5, rows 0 and 4 then 1 and 3 trade places,
    // and row 2 stays.
    for (int top = 0, bottom = m_height - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* a = image.rgba.data() + static_cast<std::size_t>(top) * row;
        std::uint8_t* b = image.rgba.data() + static_cast<std::size_t>(bottom) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    return image;
}

} // namespace eng::detail
