// Compiles and links one GLSL program; owns it until Release.
#pragma once

#include "engine/render/detail/GlFunctions.hpp"

#include <string>
#include <string_view>

namespace eng::detail {

class GlProgram {
public:
    // False with the driver's log in error.
    [[nodiscard]] bool Build(const GlFunctions& gl, std::string_view vertex, std::string_view fragment,
                             std::string& error);
    void Release(const GlFunctions& gl);

    [[nodiscard]] GLuint Id() const { return m_id; }
    [[nodiscard]] GLint Uniform(const GlFunctions& gl, const char* name) const;

private:
    GLuint m_id = 0;
};

} // namespace eng::detail
