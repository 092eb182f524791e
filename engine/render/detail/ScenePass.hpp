// The 3D part of a frame: instanced primitive meshes (opaque, then blended back to front), an optional
// shadow map from the directional light, blob shadows and lines. Draws are recorded during the frame
// and submitted in Draw.
#pragma once

#include "engine/render/Colour.hpp"
#include "engine/render/FrameStats.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/PrimitiveMesh.hpp"
#include "engine/render/detail/GlFunctions.hpp"
#include "engine/render/detail/GlProgram.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

namespace eng::detail {

struct MeshInstance {
    glm::mat4 model{1.0f};
    glm::vec3 normal0{1, 0, 0}; // columns of the normal matrix
    glm::vec3 normal1{0, 1, 0};
    glm::vec3 normal2{0, 0, 1};
    Colour colour{1.0f};
    std::uint32_t flags = 0;
};

struct LineVertex {
    glm::vec3 position{0.0f};
    Colour colour{1.0f};
};

class ScenePass {
public:
    [[nodiscard]] bool Init(const GlFunctions& gl, std::string& error);
    void Release();

    void Begin();
    void SetCamera(const glm::mat4& view, const glm::mat4& projection);
    void SetLight(const DirectionalLight& light) { m_light = light; }
    void AddMesh(PrimitiveMesh kind, const glm::mat4& model, const Material& material);
    void AddBlob(glm::vec3 centre, float radius, float opacity);
    void AddLine(glm::vec3 from, glm::vec3 to, Colour colour, float width);

    // Leaves the frame's framebuffer bound with its viewport.
    void Draw(GLuint frameBuffer, int width, int height, FrameStats& stats);

private:
    struct Range {
        std::uintptr_t indexOffset = 0; // bytes into the index buffer
        GLsizei indexCount = 0;
    };
    struct Blended {
        PrimitiveMesh kind;
        float distance; // from the camera, filled in at Draw
        MeshInstance instance;
    };
    struct Ribbon {
        glm::vec3 from;
        glm::vec3 to;
        Colour colour;
        float width;
    };

    void PointInstances(std::size_t firstInstance);
    void DrawInstances(PrimitiveMesh kind, std::size_t first, std::size_t count, FrameStats& stats);
    [[nodiscard]] glm::mat4 LightSpace() const;
    void EnsureShadowMap(int size);
    void BuildRibbons();
    void DrawLines(const std::vector<LineVertex>& vertices, GLenum mode, FrameStats& stats);

    const GlFunctions* m_gl = nullptr;
    GlProgram m_meshProgram;
    GlProgram m_shadowProgram;
    GlProgram m_blobProgram;
    GlProgram m_lineProgram;
    GLuint m_meshVao = 0;
    GLuint m_meshVertices = 0;
    GLuint m_meshIndices = 0;
    GLuint m_instanceBuffer = 0;
    GLuint m_lineVao = 0;
    GLuint m_lineBuffer = 0;
    GLuint m_shadowFramebuffer = 0;
    GLuint m_shadowTexture = 0;
    int m_shadowSize = 0;
    std::array<Range, PRIMITIVE_MESH_COUNT> m_ranges{};

    glm::mat4 m_view{1.0f};
    glm::mat4 m_projection{1.0f};
    DirectionalLight m_light;
    std::array<std::vector<MeshInstance>, PRIMITIVE_MESH_COUNT> m_opaque;
    std::vector<Blended> m_blended;
    std::vector<MeshInstance> m_blobs;
    std::vector<LineVertex> m_thinLines;
    std::vector<Ribbon> m_ribbons;
    std::vector<LineVertex> m_ribbonVertices;
    std::vector<MeshInstance> m_staging;
};

} // namespace eng::detail
