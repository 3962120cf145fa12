#include "backends/gl/shaders.hpp"

#include <stdexcept>
#include <string>

namespace sc::gl {

namespace {

GLuint compile(GLenum kind, const char* source, const char* what) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error(std::string("the ") + what + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                                 " shader does not compile: " + log);
    }
    return s;
}

}  // namespace

GLuint linkProgram(const char* vertexSource, const char* fragmentSource, const char* what) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, what);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, what);
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        glDeleteProgram(p);
        throw std::runtime_error(std::string("the ") + what + " shaders do not link: " + log);
    }
    return p;
}

namespace shaders {

// Colours arrive in sRGB as the scene gives them; lighting is done in linear light and
// the result is encoded back to sRGB once, at the end of each fragment shader.
const char* const kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec3 iInvScale2;
layout(location = 8) in vec4 iSurface;  // material layer, mapping, glow, gloss
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec4 vShadow;
out vec3 vTexel;  // material coordinates and layer (0: none)
out vec2 vGlowGloss;
// Where a material lies on a face, from the vertex in the mesh's unit box and the
// instance's size: across the road (u edge to edge, v along in 8 m repeats; the sides
// show plain asphalt), in metres (4 m or 1 m repeats) or once per face.
vec2 materialCoordinates(vec3 size) {
    vec3 m = aPos * size;
    vec3 a = abs(aNormal);
    bool top = a.y >= a.x && a.y >= a.z;
    if (iSurface.y < 1.5) return top ? vec2(aPos.x + 0.5, m.z / 8.0) : vec2(0.25, (m.x + m.y + m.z) / 8.0);
    vec2 metres = top ? m.xz : (a.x > a.z ? m.zy : m.xy);
    if (iSurface.y < 2.5) return metres / 4.0;
    if (iSurface.y < 3.5) return (top ? aPos.xz : (a.x > a.z ? aPos.zy : aPos.xy)) + 0.5;
    return metres;
}
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vTexel = vec3(0.0);
    if (iSurface.x > 0.5) vTexel = vec3(materialCoordinates(inversesqrt(max(iInvScale2, vec3(1e-12)))), iSurface.x);
    vGlowGloss = iSurface.zw;
    vec4 world = model * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(model) * (aNormal * iInvScale2);
    vColor = vec4(pow(iColor.rgb, vec3(2.2)), iColor.a);
    vShadow = uShadowMatrix * world;
    gl_Position = uViewProj * world;
}
)";

const char* const kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vShadow;
in vec3 vTexel;
in vec2 vGlowGloss;
uniform sampler2DArray uMaterials;
uniform vec3 uToSun;
uniform vec3 uSun;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uFog;
uniform float uFogDensity;
uniform vec3 uEye;
uniform float uShadowOn;
uniform float uShadowTexel;
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;
// One tap of the depth-compare sampler with linear filtering: the hardware blends the four
// nearest comparisons, soft enough edges at a quarter of the cost of four taps.
float sunVisible(float facing) {
    if (uShadowOn < 0.5 || facing <= 0.0) return 1.0;
    vec3 s = vShadow.xyz / vShadow.w;
    if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
    return texture(uShadowMap, s);
}
void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float facing = dot(n, uToSun);
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec3 view = normalize(uEye - vWorld);
    // A small highlight, x^32 by squaring (cheaper than pow on a software rasteriser).
    float h = max(dot(n, normalize(uToSun + view)), 0.0);
    h *= h; h *= h; h *= h; h *= h; h *= h;
    float sun = max(facing, 0.0) * sunVisible(facing);
    vec3 albedo = vColor.rgb;
    if (vTexel.z > 0.5) {
        vec4 t = texture(uMaterials, vTexel);
        albedo = mix(albedo, t.rgb, t.a);
    }
    vec3 colour = albedo * (ambient + uSun * sun) + uSun * (0.25 * h * sun);
    if (vGlowGloss.y > 0.0) {
        // Clear coat: the sky in the faces seen edge-on and a tight sun highlight on top.
        float f = 1.0 - max(dot(n, view), 0.0);
        f *= f; f *= f;
        float h4 = h * h; h4 *= h4;
        colour += vGlowGloss.y * (uSkyAmbient * (0.03 + 0.35 * f) + uSun * (1.5 * h4 * sun));
    }
    colour += albedo * vGlowGloss.x;
    float d = length(vWorld - uEye) * uFogDensity;
    colour = mix(colour, uFog, 1.0 - exp(-d * d));
    fragColor = vec4(pow(max(colour, vec3(0.0)), vec3(1.0 / 2.2)), vColor.a);
}
)";

const char* const kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
uniform mat4 uViewProj;
void main() {
    gl_Position = uViewProj * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0);
}
)";

const char* const kDepthFragment = R"(#version 330 core
void main() {}
)";

const char* const kScreenVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    // At the far plane, so a depth test of LEQUAL draws it only where nothing else is.
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uForward;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uToSun;
uniform vec3 uSun;
uniform float uSunDisc;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(uForward + uRight * vNdc.x + uUp * vNdc.y);
    float h = dir.y;
    vec3 colour = h >= 0.0 ? mix(uHorizon, uZenith, pow(h, 0.6)) : mix(uHorizon, uGround, pow(min(-h * 6.0, 1.0), 0.7));
    float toSun = max(dot(dir, uToSun), 0.0);
    if (uSunDisc > 0.0) {
        float size = 0.99985 - 0.00012 * uSunDisc;
        colour += uSun * pow(toSun, 48.0) * 0.35;
        colour = mix(colour, uSun * 2.5, smoothstep(size, size + 0.00005, toSun) * step(0.0, h + 0.02));
    }
    fragColor = vec4(pow(colour, vec3(1.0 / 2.2)), 1.0);
}
)";

const char* const kVignetteFragment = R"(#version 330 core
in vec2 vNdc;
uniform float uStrength;
uniform float uAspect;
out vec4 fragColor;
void main() {
    // Wider screens get a rounder glow: the edge is measured in screen heights.
    vec2 p = vNdc * vec2(min(uAspect, 2.0) * 0.5, 0.8);
    float edge = smoothstep(0.5, 1.2, length(p)) * uStrength;
    fragColor = vec4(0.35, 0.75, 1.0, edge * 0.75);
}
)";

const char* const kParticleVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec4 iTail;  // a streak's length and way in the world; 0 a round bit
uniform mat4 uViewProj;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec3 right = uCamRight, up = uCamUp;
    // A streak: the disc turned to lie along its tail as seen, its back half pulled out.
    vec3 fwd = cross(uCamRight, uCamUp);
    vec3 t = iTail.xyz - dot(iTail.xyz, fwd) * fwd;
    if (dot(t, t) > 1e-8) {
        up = normalize(t);
        right = normalize(cross(up, fwd));
    }
    vec3 world = iPosSize.xyz + (right * aCorner.x + up * aCorner.y) * iPosSize.w - iTail.xyz * max(-aCorner.y, 0.0) * 2.0;
    vCorner = aCorner * 2.0;
    vColor = iColor;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

const char* const kParticleFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float r = dot(vCorner, vCorner);
    if (r > 1.0) discard;
    // Premultiplied: a glowing bit (alpha 0 in iColor's sign) adds light, a solid one covers.
    float a = abs(vColor.a) * (1.0 - r * r);
    fragColor = vec4(vColor.rgb * a, vColor.a < 0.0 ? 0.0 : a);
}
)";

}  // namespace shaders

}  // namespace sc::gl
