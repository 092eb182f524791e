// The OpenGL 3.3 core entry points the renderer uses, loaded through the context's loader. Only the
// renderer's sources include this (and with it the GL headers).
#pragma once

#include "engine/render/GlLoader.hpp"

#include <string>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

// X(Name) for every glName we call.
// clang-format off
#define ENG_GL_FUNCTIONS(X)                                                                               \
    X(ActiveTexture) X(AttachShader) X(BindBuffer) X(BindFramebuffer) X(BindRenderbuffer)                 \
    X(BindTexture) X(BindVertexArray) X(BlendFuncSeparate) X(BlitFramebuffer) X(BufferData)               \
    X(CheckFramebufferStatus) X(Clear) X(ClearColor) X(ClearDepth) X(ColorMask) X(CompileShader)          \
    X(CreateProgram) X(CreateShader) X(CullFace) X(DeleteBuffers) X(DeleteFramebuffers) X(DeleteProgram)  \
    X(DeleteRenderbuffers) X(DeleteShader) X(DeleteTextures) X(DeleteVertexArrays) X(DepthFunc)           \
    X(DepthMask) X(Disable) X(DrawArrays) X(DrawBuffer) X(DrawElementsInstanced) X(Enable)                \
    X(EnableVertexAttribArray) X(FramebufferRenderbuffer) X(FramebufferTexture2D) X(GenBuffers)           \
    X(GenFramebuffers) X(GenRenderbuffers) X(GenTextures) X(GenVertexArrays) X(GetError) X(GetIntegerv)   \
    X(GetProgramInfoLog) X(GetProgramiv) X(GetShaderInfoLog) X(GetShaderiv) X(GetUniformLocation)         \
    X(LinkProgram) X(PixelStorei) X(PolygonOffset) X(ReadBuffer) X(ReadPixels) X(RenderbufferStorage)     \
    X(Scissor) X(ShaderSource) X(TexImage2D) X(TexParameterfv) X(TexParameteri) X(TexSubImage2D)          \
    X(Uniform1f) X(Uniform1i) X(Uniform3fv) X(UniformMatrix4fv) X(UseProgram) X(VertexAttribDivisor)      \
    X(VertexAttribIPointer) X(VertexAttribPointer) X(Viewport)
// clang-format on

namespace eng::detail {

struct GlFunctions {
#define ENG_GL_DECLARE(name) decltype(&::gl##name) name = nullptr;
    ENG_GL_FUNCTIONS(ENG_GL_DECLARE)
#undef ENG_GL_DECLARE

    // Empty on success, else the names that the loader could not find.
    [[nodiscard]] std::string Load(GlProcLoader loader);
};

} // namespace eng::detail
