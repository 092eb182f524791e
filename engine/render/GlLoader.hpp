// How the renderer finds OpenGL entry points: the window's context supplies the loader.
#pragma once

namespace eng {

using GlProcLoader = void* (*)(const char* name);

} // namespace eng
