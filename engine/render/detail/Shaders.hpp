// GLSL 3.30 sources for the scene and overlay passes. Mesh instances carry their model matrix, normal matrix,
// colour and flags as per-instance attributes (locations 2..10).
#pragma once

#include <string_view>

namespace eng::detail {

// Bit values for MeshInstance::flags. The shaders test them as the literals 1u and 2u, so a change
// here must be made there too. Both can be set at once, giving 3.
inline constexpr unsigned INSTANCE_UNLIT = 1u;
// Affects casting only: the mesh fragment shader does not test this bit, so such an instance still
// receives shadows.
inline constexpr unsigned INSTANCE_NO_SHADOW = 2u;

// Shared by the mesh and blob programs. The input locations must match the attribute setup in
// ScenePass. vLocal doubles the local x and z, so a plane reaching 0.5 from its centre maps to 1
// at the edge, which the blob shader uses as its rim. The flags are flat because integers cannot
// be interpolated.
inline constexpr std::string_view MESH_VERTEX = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec3 aNormal0;
layout(location = 7) in vec3 aNormal1;
layout(location = 8) in vec3 aNormal2;
layout(location = 9) in vec4 aColour;
layout(location = 10) in uint aFlags;
uniform mat4 uViewProjection;
uniform mat4 uLightSpace;
out vec3 vNormal;
out vec4 vColour;
out vec4 vLightPosition;
out vec2 vLocal;
flat out uint vFlags;
void main() {
    vec4 world = mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
    vNormal = mat3(aNormal0, aNormal1, aNormal2) * aNormal;
    vColour = aColour;
    vFlags = aFlags;
    vLightPosition = uLightSpace * world;
    vLocal = aPosition.xz * 2.0;
    gl_Position = uViewProjection * world;
}
)";

// Unlit instances output their colour directly. For the rest, Lit maps the light-space position
// from -1..1 to 0..1 and compares depth, with a small bias against self-shadowing; points beyond
// the far plane count as lit. Shadow scales only the diffuse part, so ambient stays: at strength
// 0.6 a fully shadowed point keeps 0.4 of its diffuse light. Surfaces facing away skip the lookup,
// having no diffuse to reduce.
inline constexpr std::string_view MESH_FRAGMENT = R"(#version 330 core
in vec3 vNormal;
in vec4 vColour;
in vec4 vLightPosition;
flat in uint vFlags;
uniform vec3 uTowardLight;
uniform vec3 uLightColour;
uniform vec3 uAmbient;
uniform int uShadows;
uniform float uShadowStrength;
uniform sampler2DShadow uShadowMap;
out vec4 oColour;
float Lit() {
    vec3 p = vLightPosition.xyz / vLightPosition.w * 0.5 + 0.5;
    if (p.z >= 1.0) return 1.0;
    return mix(1.0, texture(uShadowMap, vec3(p.xy, p.z - 0.0015)), uShadowStrength);
}
void main() {
    if ((vFlags & 1u) != 0u) {
        oColour = vColour;
        return;
    }
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, uTowardLight), 0.0);
    if (uShadows != 0 && diffuse > 0.0) diffuse *= Lit();
    oColour = vec4(vColour.rgb * (uAmbient + uLightColour * diffuse), vColour.a);
}
)";

// Depth only, from the light; instances flagged as not casting are pushed outside the clip volume.
inline constexpr std::string_view SHADOW_VERTEX = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 10) in uint aFlags;
uniform mat4 uLightSpace;
void main() {
    if ((aFlags & 2u) != 0u) {
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
        return;
    }
    gl_Position = uLightSpace * mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
}
)";

// Empty because depth is written without any fragment output, and the shadow framebuffer has no
// colour buffer.
inline constexpr std::string_view SHADOW_FRAGMENT = R"(#version 330 core
void main() {}
)";

// A soft dark disc on the unit plane: full strength inside, fading to nothing at the rim.
inline constexpr std::string_view BLOB_FRAGMENT = R"(#version 330 core
in vec4 vColour;
in vec2 vLocal;
out vec4 oColour;
void main() {
    float fade = 1.0 - smoothstep(0.55, 1.0, length(vLocal));
    oColour = vec4(vColour.rgb, vColour.a * fade);
}
)";

// Line vertices are already in world space, so there is no model matrix.
inline constexpr std::string_view LINE_VERTEX = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColour;
uniform mat4 uViewProjection;
out vec4 vColour;
void main() {
    vColour = aColour;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Lines ignore the light and show their own colour.
inline constexpr std::string_view LINE_FRAGMENT = R"(#version 330 core
in vec4 vColour;
out vec4 oColour;
void main() { oColour = vColour; }
)";

// Glyph pages are single channel, swizzled to (1, 1, 1, coverage), so one shader serves images and text.
inline constexpr std::string_view OVERLAY_VERTEX = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColour;
void main() {
    vUv = aUv;
    vColour = aColour;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// The texel multiplies the tint, so a glyph texel with coverage 0.5 and a tint of (1, 0, 0, 0.8)
// gives (1, 0, 0, 0.4).
inline constexpr std::string_view OVERLAY_FRAGMENT = R"(#version 330 core
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uTexture;
out vec4 oColour;
void main() { oColour = texture(uTexture, vUv) * vColour; }
)";

} // namespace eng::detail
