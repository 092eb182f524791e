/*
 * Records meshes, blobs and lines during a frame as plain CPU lists, then turns them into GL draws
 * in one go. The order is Init once, then per frame Begin to empty the lists, the setters and Add
 * calls, and Draw; Release frees the GL objects. Draw packs the mesh and blob instances into one
 * staging array, uploads it once and addresses each group by its first index. It renders the
 * optional shadow map, then opaque meshes, blobs, blended meshes and lines. Camera and light are
 * not reset by Begin, so they carry over until set again.
 */
#include "engine/render/detail/ScenePass.hpp"

#include "engine/render/detail/Shaders.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

namespace eng::detail {
namespace {

// The requested shadow map size is clamped to this range in Draw, so 100 becomes 256 and 8192
// becomes 4096. The 1x1 map made in Init bypasses the clamp.
constexpr int MIN_SHADOW_MAP = 256;
constexpr int MAX_SHADOW_MAP = 4096;

// GL takes buffer offsets through a pointer parameter; the value is a byte count into the bound
// buffer and is not dereferenced here.
const void* Offset(std::uintptr_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

// Normals need the inverse transpose of the linear part to stay perpendicular under uneven scale:
// a scale of (2, 1, 1) gives a normal matrix diagonal of (0.5, 1, 1). A model flattened on one
// axis has determinant 0 and no inverse, so it gets the identity instead of infinities.
MeshInstance MakeInstance(const glm::mat4& model, Colour colour, std::uint32_t flags) {
    MeshInstance instance;
    instance.model = model;
    const glm::mat3 linear{model};
    const glm::mat3 normal =
        std::abs(glm::determinant(linear)) > 1e-12f ? glm::transpose(glm::inverse(linear)) : glm::mat3{1.0f};
    instance.normal0 = normal[0];
    instance.normal1 = normal[1];
    instance.normal2 = normal[2];
    instance.colour = colour;
    instance.flags = flags;
    return instance;
}

// One NaN or infinity in a matrix would spread to each vertex it transforms, so callers drop such
// input whole.
bool Finite(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

} // namespace

// Returns false at the first program that fails to build, with the reason left to error. The
// function table is kept by pointer and must outlive this pass; it is stored before anything is
// created, so Release still does its work after a failed Init.
bool ScenePass::Init(const GlFunctions& gl, std::string& error) {
    m_gl = &gl;
    if (!m_meshProgram.Build(gl, MESH_VERTEX, MESH_FRAGMENT, error) ||
        !m_shadowProgram.Build(gl, SHADOW_VERTEX, SHADOW_FRAGMENT, error) ||
        !m_blobProgram.Build(gl, MESH_VERTEX, BLOB_FRAGMENT, error) ||
        !m_lineProgram.Build(gl, LINE_VERTEX, LINE_FRAGMENT, error))
        return false;

    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    // All primitives share one vertex and one index buffer, so switching mesh needs no rebinding,
    // just another index range.
    for (int k = 0; k < PRIMITIVE_MESH_COUNT; ++k) {
        const MeshData mesh = BuildPrimitiveMesh(static_cast<PrimitiveMesh>(k));
        const auto base = static_cast<std::uint32_t>(vertices.size());
        // Recorded before the append, so the offset is where this mesh starts. With 36 indices
        // already stored, the next mesh starts at byte 36 * 4 = 144.
        m_ranges[static_cast<std::size_t>(k)] = {indices.size() * sizeof(std::uint32_t),
                                                 static_cast<GLsizei>(mesh.indices.size())};
        vertices.insert(vertices.end(), mesh.vertices.begin(), mesh.vertices.end());
        // Mesh indices count from that mesh's own first vertex, so they are shifted by the
        // vertices already stored: after a 24-vertex mesh, index 0 becomes 24.
        for (const std::uint32_t index : mesh.indices)
            indices.push_back(base + index);
    }

    gl.GenVertexArrays(1, &m_meshVao);
    gl.BindVertexArray(m_meshVao);
    gl.GenBuffers(1, &m_meshVertices);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_meshVertices);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
                  vertices.data(), GL_STATIC_DRAW);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                           Offset(offsetof(MeshVertex, position)));
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                           Offset(offsetof(MeshVertex, normal)));
    gl.GenBuffers(1, &m_meshIndices);
    // The vertex array object remembers the element buffer binding, so this must happen while
    // m_meshVao is bound; Draw then binds just the vertex array.
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_meshIndices);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                  indices.data(), GL_STATIC_DRAW);
    gl.GenBuffers(1, &m_instanceBuffer);
    // Locations 2 to 10 advance once per instance instead of once per vertex. Their pointers are
    // left to PointInstances, since they depend on which instance a draw starts from.
    for (GLuint location = 2; location <= 10; ++location) {
        gl.EnableVertexAttribArray(location);
        gl.VertexAttribDivisor(location, 1);
    }

    gl.GenVertexArrays(1, &m_lineVao);
    gl.BindVertexArray(m_lineVao);
    gl.GenBuffers(1, &m_lineBuffer);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_lineBuffer);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                           Offset(offsetof(LineVertex, position)));
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                           Offset(offsetof(LineVertex, colour)));
    gl.BindVertexArray(0);

    // The shadow sampler always needs a depth texture behind it, even with shadows off.
    gl.GenFramebuffers(1, &m_shadowFramebuffer);
    gl.GenTextures(1, &m_shadowTexture);
    // A 1x1 map satisfies the sampler until the first frame with shadows asks for a real size.
    // This leaves the shadow framebuffer bound, so the caller has to bind its own target before
    // drawing.
    EnsureShadowMap(1);
    return true;
}

// Does nothing before Init or on a second call, because m_gl is null then. Names still at 0 are
// ignored by the GL delete functions. The GL context must be current.
void ScenePass::Release() {
    if (m_gl == nullptr) return;
    const GlFunctions& gl = *m_gl;
    m_meshProgram.Release(gl);
    m_shadowProgram.Release(gl);
    m_blobProgram.Release(gl);
    m_lineProgram.Release(gl);
    const GLuint buffers[] = {m_meshVertices, m_meshIndices, m_instanceBuffer, m_lineBuffer};
    gl.DeleteBuffers(4, buffers);
    const GLuint arrays[] = {m_meshVao, m_lineVao};
    gl.DeleteVertexArrays(2, arrays);
    gl.DeleteFramebuffers(1, &m_shadowFramebuffer);
    gl.DeleteTextures(1, &m_shadowTexture);
    m_gl = nullptr;
}

// Clearing keeps the vectors' capacity, so steady frames reuse their memory.
void ScenePass::Begin() {
    for (auto& list : m_opaque)
        list.clear();
    m_blended.clear();
    m_blobs.clear();
    m_thinLines.clear();
    m_ribbons.clear();
}

void ScenePass::SetCamera(const glm::mat4& view, const glm::mat4& projection) {
    // A bad view or projection rejects both, which keeps the last good pair together.
    if (!Finite(view) || !Finite(projection)) return;
    m_view = view;
    m_projection = projection;
}

// Sorts a mesh into the opaque list of its kind or the blended list, by clamped alpha. Unknown
// kinds and non-finite models are ignored, and an alpha of 0 or less draws nothing.
void ScenePass::AddMesh(PrimitiveMesh kind, const glm::mat4& model, const Material& material) {
    const auto k = static_cast<std::size_t>(kind);
    if (k >= static_cast<std::size_t>(PRIMITIVE_MESH_COUNT) || !Finite(model)) return;
    std::uint32_t flags = 0;
    if (material.unlit) flags |= INSTANCE_UNLIT;
    if (!material.castsShadow) flags |= INSTANCE_NO_SHADOW;
    const Colour colour = glm::clamp(material.colour, Colour{0.0f}, Colour{1.0f});
    if (colour.a <= 0.0f) return;
    if (colour.a < 1.0f) {
        // The distance stays 0 until Draw, since the camera may still change after this call.
        m_blended.push_back({kind, 0.0f, MakeInstance(model, colour, flags | INSTANCE_NO_SHADOW)});
        return;
    }
    m_opaque[k].push_back(MakeInstance(model, colour, flags));
}

void ScenePass::AddBlob(glm::vec3 centre, float radius, float opacity) {
    // The negated comparisons also reject NaN, which a plain radius <= 0 test would let through.
    // The dot product checks all three coordinates at once.
    if (!(radius > 0.0f) || !(opacity > 0.0f) || !std::isfinite(radius) ||
        !std::isfinite(glm::dot(centre, centre)))
        return;
    // The blob shader fades to zero at 0.5 from the plane's centre in local units, so scaling by
    // twice the radius puts the rim at the radius: for 3, the scale is 6 and 0.5 * 6 = 3.
    const glm::mat4 model = glm::scale(glm::translate(glm::mat4{1.0f}, centre), glm::vec3{radius * 2.0f});
    m_blobs.push_back(
        MakeInstance(model, Colour{0.0f, 0.0f, 0.0f, std::min(opacity, 1.0f)}, INSTANCE_NO_SHADOW));
}

void ScenePass::AddLine(glm::vec3 from, glm::vec3 to, Colour colour, float width) {
    if (!std::isfinite(glm::dot(from, from)) || !std::isfinite(glm::dot(to, to)) || !std::isfinite(width))
        return;
    // Zero or negative width means a plain GL line, stored as two vertices for GL_LINES. A
    // positive width is in world units and becomes a quad in BuildRibbons.
    if (width <= 0.0f) {
        m_thinLines.push_back({from, colour});
        m_thinLines.push_back({to, colour});
        return;
    }
    m_ribbons.push_back({from, to, colour, width});
}

void ScenePass::BuildRibbons() {
    // Each ribbon faces the camera: widened across the line and the view direction.
    m_ribbonVertices.clear();
    // The third row of the view matrix is the camera's backward axis in world space. One direction
    // serves all ribbons.
    const glm::vec3 towardViewer{m_view[0][2], m_view[1][2], m_view[2][2]};
    for (const Ribbon& ribbon : m_ribbons) {
        const glm::vec3 along = ribbon.to - ribbon.from;
        glm::vec3 side = glm::cross(along, towardViewer);
        // A line pointing along the view axis gives a cross product near zero, which cannot be
        // normalised. World up is tried next, and the X axis covers lines that are vertical as
        // well or have no length.
        if (glm::dot(side, side) < 1e-12f) side = glm::cross(along, glm::vec3{0.0f, 1.0f, 0.0f});
        if (glm::dot(side, side) < 1e-12f) side = glm::vec3{1.0f, 0.0f, 0.0f};
        // Half the width goes to each side, so a width of 0.2 moves the corners 0.1 off the line.
        side = glm::normalize(side) * (ribbon.width * 0.5f);
        const LineVertex a{ribbon.from - side, ribbon.colour}, b{ribbon.from + side, ribbon.colour};
        const LineVertex c{ribbon.to + side, ribbon.colour}, d{ribbon.to - side, ribbon.colour};
        m_ribbonVertices.insert(m_ribbonVertices.end(), {a, b, c, a, c, d});
    }
}

// Builds the light's orthographic view-projection around the shadow centre. Shadow rendering and
// the lookup in the mesh shader must use the same matrix, so both get it from here with the light
// unchanged in between.
glm::mat4 ScenePass::LightSpace() const {
    glm::vec3 direction = m_light.direction;
    // A zero direction cannot be normalised, so it counts as light from straight above; Draw uses
    // the matching fallback for shading.
    direction =
        glm::dot(direction, direction) > 1e-12f ? glm::normalize(direction) : glm::vec3{0.0f, -1.0f, 0.0f};
    const float radius = m_light.shadowRadius > 0.01f ? m_light.shadowRadius : 0.01f;
    const glm::vec3 centre = m_light.shadowCentre;
    // lookAt breaks down when up is parallel to the view direction, so near-vertical light
    // switches to Z.
    const glm::vec3 up =
        std::abs(direction.y) > 0.99f ? glm::vec3{0.0f, 0.0f, 1.0f} : glm::vec3{0.0f, 1.0f, 0.0f};
    // The eye sits two radii behind the centre and the projection spans four, so the centre lies
    // mid-depth. With radius 10 the eye is 20 back, depth runs from 0 to 40, and the box reaches
    // 10 to each side.
    glm::mat4 view = glm::lookAt(centre - direction * radius * 2.0f, centre, up);
    // Snap to whole texels so the shadows of still objects do not crawl as the centre moves.
    const float texel = 2.0f * radius / static_cast<float>(std::max(m_shadowSize, 1));
    const glm::vec4 origin = view * glm::vec4{centre, 1.0f};
    view = glm::translate(glm::mat4{1.0f}, glm::vec3{std::round(origin.x / texel) * texel - origin.x,
                                                     std::round(origin.y / texel) * texel - origin.y, 0.0f}) *
           view;
    return glm::ortho(-radius, radius, -radius, radius, 0.0f, radius * 4.0f) * view;
}

// Reallocates storage only when the size changes. It binds the texture on the active unit and may
// leave the shadow framebuffer bound, so Draw binds its framebuffer explicitly afterwards.
void ScenePass::EnsureShadowMap(int size) {
    const GlFunctions& gl = *m_gl;
    if (size == m_shadowSize) return;
    m_shadowSize = size;
    gl.BindTexture(GL_TEXTURE_2D, m_shadowTexture);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                  nullptr);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float border[] = {1.0f, 1.0f, 1.0f, 1.0f}; // outside the map is lit
    gl.TexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    // Comparison mode is what makes the sampler2DShadow lookup in the mesh shader valid; it
    // returns how much of the sample passes "reference <= stored depth", so 1 means lit.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    gl.BindFramebuffer(GL_FRAMEBUFFER, m_shadowFramebuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_shadowTexture, 0);
    // The framebuffer has no colour attachment, so colour drawing and reading are switched off to
    // keep it complete.
    gl.DrawBuffer(GL_NONE);
    gl.ReadBuffer(GL_NONE);
}

// Points the instance attributes at a group inside the shared buffer, because the instanced draw
// used here has no starting-instance argument. It changes the bound vertex array, so m_meshVao
// must be bound.
void ScenePass::PointInstances(std::size_t firstInstance) {
    const GlFunctions& gl = *m_gl;
    const std::uintptr_t base = firstInstance * sizeof(MeshInstance);
    constexpr GLsizei stride = sizeof(MeshInstance);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    for (GLuint column = 0; column < 4; ++column)
        gl.VertexAttribPointer(2 + column, 4, GL_FLOAT, GL_FALSE, stride,
                               Offset(base + offsetof(MeshInstance, model) + column * sizeof(glm::vec4)));
    gl.VertexAttribPointer(6, 3, GL_FLOAT, GL_FALSE, stride, Offset(base + offsetof(MeshInstance, normal0)));
    gl.VertexAttribPointer(7, 3, GL_FLOAT, GL_FALSE, stride, Offset(base + offsetof(MeshInstance, normal1)));
    gl.VertexAttribPointer(8, 3, GL_FLOAT, GL_FALSE, stride, Offset(base + offsetof(MeshInstance, normal2)));
    gl.VertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, Offset(base + offsetof(MeshInstance, colour)));
    // The integer variant keeps the flag bits intact; the plain call would convert them to float,
    // which does not match the shader's uint input.
    gl.VertexAttribIPointer(10, 1, GL_UNSIGNED_INT, stride, Offset(base + offsetof(MeshInstance, flags)));
}

void ScenePass::DrawInstances(PrimitiveMesh kind, std::size_t first, std::size_t count, FrameStats& stats) {
    if (count == 0) return;
    const Range& range = m_ranges[static_cast<std::size_t>(kind)];
    PointInstances(first);
    m_gl->DrawElementsInstanced(GL_TRIANGLES, range.indexCount, GL_UNSIGNED_INT, Offset(range.indexOffset),
                                static_cast<GLsizei>(count));
    ++stats.drawCalls;
}

// Replaces the line buffer's contents on each call, so ribbons and thin lines can share it one
// after the other. It switches to m_lineVao, which is why Draw leaves lines until the instanced
// draws are done.
void ScenePass::DrawLines(const std::vector<LineVertex>& vertices, GLenum mode, FrameStats& stats) {
    if (vertices.empty()) return;
    const GlFunctions& gl = *m_gl;
    gl.BindVertexArray(m_lineVao);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_lineBuffer);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(LineVertex)),
                  vertices.data(), GL_STREAM_DRAW);
    gl.DrawArrays(mode, 0, static_cast<GLsizei>(vertices.size()));
    ++stats.drawCalls;
}

// Expects frameBuffer to be bound already with its viewport; it is rebound here only after a
// shadow pass. The recorded lists are kept, so Begin has to clear them before the next frame.
void ScenePass::Draw(GLuint frameBuffer, int width, int height, FrameStats& stats) {
    const GlFunctions& gl = *m_gl;

    // One upload: opaque instances grouped by mesh, then blobs, then blended ones far to near.
    const glm::vec3 eye = glm::inverse(m_view)[3];
    // Distance is measured to each model's origin, so large or intersecting blended meshes are
    // ordered by that point alone.
    for (Blended& blended : m_blended)
        blended.distance = glm::length(glm::vec3(blended.instance.model[3]) - eye);
    std::sort(m_blended.begin(), m_blended.end(),
              [](const Blended& a, const Blended& b) { return a.distance > b.distance; });
    m_staging.clear();
    std::array<std::size_t, PRIMITIVE_MESH_COUNT> opaqueFirst{};
    for (std::size_t k = 0; k < m_opaque.size(); ++k) {
        // With 3 instances of the first kind and 2 of the second, the starts are 0 and 3, and the
        // blobs begin at 5.
        opaqueFirst[k] = m_staging.size();
        m_staging.insert(m_staging.end(), m_opaque[k].begin(), m_opaque[k].end());
    }
    const std::size_t opaqueCount = m_staging.size();
    const std::size_t blobFirst = m_staging.size();
    m_staging.insert(m_staging.end(), m_blobs.begin(), m_blobs.end());
    const std::size_t blendedFirst = m_staging.size();
    for (const Blended& blended : m_blended)
        m_staging.push_back(blended.instance);
    // Blobs count as meshes here. Shadow draws add to drawCalls but not to the triangle count, and
    // lines add no triangles.
    stats.meshes += static_cast<int>(m_staging.size());
    const auto triangles = [this](PrimitiveMesh kind, std::size_t count) {
        return static_cast<long long>(m_ranges[static_cast<std::size_t>(kind)].indexCount / 3) *
               static_cast<long long>(count);
    };
    for (std::size_t k = 0; k < m_opaque.size(); ++k)
        stats.triangles += triangles(static_cast<PrimitiveMesh>(k), m_opaque[k].size());
    stats.triangles += triangles(PrimitiveMesh::Plane, m_blobs.size());
    for (const Blended& blended : m_blended)
        stats.triangles += triangles(blended.kind, 1);

    const bool anyLines = !m_thinLines.empty() || !m_ribbons.empty();
    if (m_staging.empty() && !anyLines) return;

    gl.BindVertexArray(m_meshVao);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_staging.size() * sizeof(MeshInstance)),
                  m_staging.empty() ? nullptr : m_staging.data(), GL_STREAM_DRAW);

    // Sets each state the pass relies on, since its own end leaves blending on and, after lines,
    // culling off.
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.Enable(GL_CULL_FACE);
    gl.CullFace(GL_BACK);
    gl.Disable(GL_BLEND);
    gl.Disable(GL_SCISSOR_TEST);

    // Blobs and blended meshes do not cast into the map, so without opaque instances there is
    // nothing to render into it.
    const bool shadows = m_light.shadows == ShadowMode::Hard && opaqueCount > 0;
    if (shadows) {
        EnsureShadowMap(std::clamp(m_light.shadowMapSize, MIN_SHADOW_MAP, MAX_SHADOW_MAP));
        gl.BindFramebuffer(GL_FRAMEBUFFER, m_shadowFramebuffer);
        gl.Viewport(0, 0, m_shadowSize, m_shadowSize);
        // Clearing depth obeys the depth mask, so writes must be on before the clear.
        gl.DepthMask(GL_TRUE);
        gl.Clear(GL_DEPTH_BUFFER_BIT);
        gl.Enable(GL_POLYGON_OFFSET_FILL);
        // Pushes stored depth away from the light so that surfaces do not shadow themselves.
        gl.PolygonOffset(2.0f, 4.0f);
        gl.UseProgram(m_shadowProgram.Id());
        const glm::mat4 lightSpace = LightSpace();
        gl.UniformMatrix4fv(m_shadowProgram.Uniform(gl, "uLightSpace"), 1, GL_FALSE,
                            glm::value_ptr(lightSpace));
        for (std::size_t k = 0; k < m_opaque.size(); ++k)
            DrawInstances(static_cast<PrimitiveMesh>(k), opaqueFirst[k], m_opaque[k].size(), stats);
        gl.Disable(GL_POLYGON_OFFSET_FILL);
        gl.BindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        gl.Viewport(0, 0, width, height);
    }

    const glm::mat4 viewProjection = m_projection * m_view;
    const glm::mat4 lightSpace = shadows ? LightSpace() : glm::mat4{1.0f};
    glm::vec3 towardLight = -m_light.direction;
    towardLight =
        glm::dot(towardLight, towardLight) > 1e-12f ? glm::normalize(towardLight) : glm::vec3{0, 1, 0};
    const glm::vec3 lightColour = glm::vec3(m_light.colour) * std::max(m_light.intensity, 0.0f);
    const glm::vec3 ambient{m_light.ambient};

    const GLuint program = m_meshProgram.Id();
    gl.UseProgram(program);
    gl.UniformMatrix4fv(m_meshProgram.Uniform(gl, "uViewProjection"), 1, GL_FALSE,
                        glm::value_ptr(viewProjection));
    gl.UniformMatrix4fv(m_meshProgram.Uniform(gl, "uLightSpace"), 1, GL_FALSE, glm::value_ptr(lightSpace));
    gl.Uniform3fv(m_meshProgram.Uniform(gl, "uTowardLight"), 1, glm::value_ptr(towardLight));
    gl.Uniform3fv(m_meshProgram.Uniform(gl, "uLightColour"), 1, glm::value_ptr(lightColour));
    gl.Uniform3fv(m_meshProgram.Uniform(gl, "uAmbient"), 1, glm::value_ptr(ambient));
    gl.Uniform1i(m_meshProgram.Uniform(gl, "uShadows"), shadows ? 1 : 0);
    gl.Uniform1f(m_meshProgram.Uniform(gl, "uShadowStrength"),
                 std::clamp(m_light.shadowStrength, 0.0f, 1.0f));
    // The shadow map lives on unit 1. Unit 0 is made active again so that later texture binds do
    // not replace it.
    gl.Uniform1i(m_meshProgram.Uniform(gl, "uShadowMap"), 1);
    gl.ActiveTexture(GL_TEXTURE1);
    gl.BindTexture(GL_TEXTURE_2D, m_shadowTexture);
    gl.ActiveTexture(GL_TEXTURE0);

    gl.DepthMask(GL_TRUE);
    for (std::size_t k = 0; k < m_opaque.size(); ++k)
        DrawInstances(static_cast<PrimitiveMesh>(k), opaqueFirst[k], m_opaque[k].size(), stats);

    gl.Enable(GL_BLEND);
    // Alpha uses its own factors so the target's coverage holds: 0.5 over an opaque pixel gives
    // 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces are still tested against opaque depth but do not write it, so they cannot
    // hide one another.
    gl.DepthMask(GL_FALSE);

    if (!m_blobs.empty()) {
        gl.UseProgram(m_blobProgram.Id());
        gl.UniformMatrix4fv(m_blobProgram.Uniform(gl, "uViewProjection"), 1, GL_FALSE,
                            glm::value_ptr(viewProjection));
        gl.Enable(GL_POLYGON_OFFSET_FILL);
        // The negative offset pulls blobs toward the viewer, so they win the depth test against
        // the ground they lie on.
        gl.PolygonOffset(-1.0f, -4.0f);
        DrawInstances(PrimitiveMesh::Plane, blobFirst, m_blobs.size(), stats);
        gl.Disable(GL_POLYGON_OFFSET_FILL);
    }

    if (!m_blended.empty()) {
        gl.UseProgram(program);
        std::size_t run = 0;
        // Only neighbours of the same kind are merged, which keeps the far-to-near order. The loop
        // runs one past the end to flush the last run: kinds A, A, B draw two at i = 2 and one at
        // i = 3.
        for (std::size_t i = 1; i <= m_blended.size(); ++i) {
            if (i == m_blended.size() || m_blended[i].kind != m_blended[run].kind) {
                DrawInstances(m_blended[run].kind, blendedFirst + run, i - run, stats);
                run = i;
            }
        }
    }

    if (anyLines) {
        // A ribbon's winding depends on its direction and the camera, so culling could drop it.
        gl.Disable(GL_CULL_FACE);
        gl.UseProgram(m_lineProgram.Id());
        gl.UniformMatrix4fv(m_lineProgram.Uniform(gl, "uViewProjection"), 1, GL_FALSE,
                            glm::value_ptr(viewProjection));
        BuildRibbons();
        DrawLines(m_ribbonVertices, GL_TRIANGLES, stats);
        DrawLines(m_thinLines, GL_LINES, stats);
    }

    // Depth writes go back on because a later depth clear would otherwise have no effect.
    gl.DepthMask(GL_TRUE);
    gl.BindVertexArray(0);
}

} // namespace eng::detail
