/*
 * Builds a GL program from two shader sources, passing the driver's log back on failure. Shaders
 * live only during Build; the program id stays until Release, and 0 means there is none.
 */
#include "engine/render/detail/GlProgram.hpp"

namespace eng::detail {
namespace {

GLuint Compile(const GlFunctions& gl, GLenum kind, std::string_view source, std::string& error) {
    const GLuint shader = gl.CreateShader(kind);
    const GLchar* text = source.data();
    // Passing the length explicitly lets the source be a view without a terminating null.
    const auto length = static_cast<GLint>(source.size());
    gl.ShaderSource(shader, 1, &text, &length);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    char log[1024] = {};
    gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log;
    gl.DeleteShader(shader);
    return 0;
}

} // namespace

bool GlProgram::Build(const GlFunctions& gl, std::string_view vertex, std::string_view fragment,
                      std::string& error) {
    const GLuint vs = Compile(gl, GL_VERTEX_SHADER, vertex, error);
    if (vs == 0) return false;
    const GLuint fs = Compile(gl, GL_FRAGMENT_SHADER, fragment, error);
    if (fs == 0) {
        gl.DeleteShader(vs);
        return false;
    }
    m_id = gl.CreateProgram();
    gl.AttachShader(m_id, vs);
    gl.AttachShader(m_id, fs);
    gl.LinkProgram(m_id);
    // Once attached, a shader is only marked for deletion and goes away with the program, so this
    // is right whether or not the link worked.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = 0;
    gl.GetProgramiv(m_id, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    char log[1024] = {};
    gl.GetProgramInfoLog(m_id, sizeof log, nullptr, log);
    error = std::string("link: ") + log;
    // Also resets the id to 0, so a failed build leaves nothing to release.
    Release(gl);
    return false;
}

void GlProgram::Release(const GlFunctions& gl) {
    if (m_id != 0) gl.DeleteProgram(m_id);
    m_id = 0;
}

GLint GlProgram::Uniform(const GlFunctions& gl, const char* name) const {
    return gl.GetUniformLocation(m_id, name);
}

} // namespace eng::detail
