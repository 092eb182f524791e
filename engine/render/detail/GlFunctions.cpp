/*
 * Expands the function list into one loader call per name and carries on past failures, so the
 * result lists all missing names at once, such as "glClear glEnable".
 */
#include "engine/render/detail/GlFunctions.hpp"

namespace eng::detail {

std::string GlFunctions::Load(GlProcLoader loader) {
    std::string missing;
    if (loader == nullptr) return "no loader";
#define ENG_GL_LOAD(name)                                                                                    \
    name = reinterpret_cast<decltype(name)>(loader("gl" #name));                                             \
    if (name == nullptr) missing += (missing.empty() ? "gl" : " gl") + std::string(#name);
    ENG_GL_FUNCTIONS(ENG_GL_LOAD)
#undef ENG_GL_LOAD
    return missing;
}

} // namespace eng::detail
