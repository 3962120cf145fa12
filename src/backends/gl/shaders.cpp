/*
 * Turns pairs of shader sources into linked GL programs and holds the GLSL 3.30 sources
 * themselves. Sources share code through macros that expand to string literals, which the C++
 * compiler joins after the #version line, so a change to one macro reaches each shader that names
 * it. A vertex source and its fragment source meet through in and out variables of the same name
 * and type, and renaming one side alone breaks the link. Where a surface is lit, its colour is
 * worked out in linear light, tone mapped, then hazed, and encoded last in the fragment stage.
 */
#include "backends/gl/shaders.hpp"

#include <stdexcept>
#include <string>

namespace sc::gl {

namespace {

// On success the caller owns the shader object and must delete it; on failure it is deleted here
// before the throw. `kind` and `what` also word the message, so "sky" with a fragment source gives
// "the sky fragment shader does not compile: " and then the log.
GLuint compile(GLenum kind, const char* source, const char* what) {
    GLuint s = glCreateShader(kind);
    // The null length array makes GL read up to the terminating zero, so `source` has to be
    // zero-terminated. GL keeps its own copy of the text.
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    // glCompileShader returns nothing, so a bad source shows up only when the status is asked for.
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // GL cuts a longer log to 2047 characters and a terminator. It has to be read before the
        // shader is deleted on the next lines.
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error(std::string("the ") + what + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                                 " shader does not compile: " + log);
    }
    return s;
}

}  // namespace

// Needs a current GL context, as do all the GL calls below. The caller owns the returned program
// and must delete it; uniforms are left unset, and sampler uniforms therefore start at texture
// unit 0.
GLuint linkProgram(const char* vertexSource, const char* fragmentSource, const char* what) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, what);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, what);
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Deleting an attached shader only marks it: GL frees it once the program that holds it is
    // deleted. Doing it here, before the link status is checked, means that both the failure path
    // and the caller have just the program to release.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        // Errors between the stages land in this log and not in compile()'s, for example a
        // fragment input that the vertex shader does not write with the same type.
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        glDeleteProgram(p);
        throw std::runtime_error(std::string("the ") + what + " shaders do not link: " + log);
    }
    return p;
}

namespace shaders {

// Colours arrive in sRGB as the scene gives them; lighting is done in linear light, tone
// mapped by a filmic curve that rolls bright light off instead of clipping it, then the
// haze is mixed in (so far things fade into exactly the sky's horizon) and the result
// encoded back. The encoding is a gamma of 2 (a square root; its inverse a square), near
// enough to sRGB's and much cheaper per pixel on a software rasteriser than pow().
#define SC_TONE_MAP                                                                   \
    "uniform float uExposure;\n"                                                      \
    "vec3 filmic(vec3 c) {\n"                                                         \
    "    c = max(c * uExposure, vec3(0.0));\n"                                        \
    "    return clamp((c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);\n" \
    "}\n"                                                                             \
    "vec3 encode(vec3 c) { return sqrt(clamp(c, 0.0, 1.0)); }\n"

// The sun's shadow map, one filtered tap (the hardware blends four comparisons) or four.
#define SC_SHADOW                                                                     \
    "uniform float uShadowOn;\n"                                                      \
    "uniform float uShadowTexel;\n"                                                   \
    "uniform float uShadowTaps;\n"                                                    \
    "uniform sampler2DShadow uShadowMap;\n"                                           \
    "float shadowAt(vec4 at) {\n"                                                     \
    "    if (uShadowOn < 0.5) return 1.0;\n"                                          \
    "    vec3 s = at.xyz / at.w;\n"                                                   \
    "    if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;\n" \
    "    if (uShadowTaps < 2.0) return texture(uShadowMap, s);\n"                     \
    "    float o = uShadowTexel * 0.75;\n"                                            \
    "    return 0.25 * (texture(uShadowMap, s + vec3(-o, -o, 0.0)) + texture(uShadowMap, s + vec3(o, -o, 0.0))\n" \
    "                 + texture(uShadowMap, s + vec3(-o, o, 0.0)) + texture(uShadowMap, s + vec3(o, o, 0.0)));\n" \
    "}\n"

// An instanced mesh's vertex and instance attributes, at the places the batches bind them.
#define SC_INSTANCE_INPUTS                                                            \
    "layout(location = 0) in vec3 aPos;\n"                                           \
    "layout(location = 1) in vec3 aNormal;\n"                                        \
    "layout(location = 2) in vec4 iModel0;\n"                                        \
    "layout(location = 3) in vec4 iModel1;\n"                                        \
    "layout(location = 4) in vec4 iModel2;\n"                                        \
    "layout(location = 5) in vec4 iModel3;\n"                                        \
    "layout(location = 6) in vec4 iColor;\n"                                         \
    "layout(location = 7) in vec3 iInvScale2;\n"                                     \
    "layout(location = 8) in vec4 aColor;\n"

// iInvScale2 holds one over the squared scale on each axis. A scale of 4 arrives as 1/16, and
// sqrt(1 / (1/16)) gives the size 4 back; the 1e-12 floor avoids a division by zero. Multiplying
// the normal by it before the model matrix leaves it divided by the scale once, which keeps it
// square to the face under uneven scaling. iSurface.y picks the mapping: 1 is the road, 2 metres
// over 4, 3 once per face, 4 plain metres, and 5 once per face with a negative layer. On a road 16
// m long, v runs from -1 to 1, two repeats.
const char* const kLitVertex = "#version 330 core\n" SC_INSTANCE_INPUTS R"(
layout(location = 9) in vec4 iSurface;  // dressing layer, mapping, glow, gloss
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec4 vShadow;
out vec2 vUv;
out float vGlow;
out vec3 vTexel;  // dressing coordinates and layer (0: none)
out vec2 vGlowGloss;
// Where a dressing layer lies on a face, from the vertex in the mesh's unit box and the
// instance's size: across the road (u edge to edge, v along in 8 m repeats; the sides
// show plain asphalt), in metres (4 m or 1 m repeats) or once per face.
vec2 dressingCoordinates(vec3 size) {
    vec3 m = aPos * size;
    vec3 a = abs(aNormal);
    bool top = a.y >= a.x && a.y >= a.z;
    if (iSurface.y < 1.5) return top ? vec2(aPos.x + 0.5, m.z / 8.0) : vec2(0.25, (m.x + m.y + m.z) / 8.0);
    vec2 metres = top ? m.xz : (a.x > a.z ? m.zy : m.xy);
    if (iSurface.y < 2.5) return metres / 4.0;
    if (iSurface.y < 3.5 || iSurface.y > 4.5) return (top ? aPos.xz : (a.x > a.z ? aPos.zy : aPos.xy)) + 0.5;
    return metres;
}
void main() {
    vTexel = vec3(0.0);
    // A fading layer's number is sent negative: its alpha is the light's, not a tint's.
    if (iSurface.x > 0.5)
        vTexel = vec3(dressingCoordinates(sqrt(1.0 / max(iInvScale2, vec3(1e-12)))), iSurface.y > 4.5 ? -iSurface.x : iSurface.x);
    vGlowGloss = iSurface.zw;
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(model) * (aNormal * iInvScale2);
    // aColor.a: 0 lit, 1 lit and tinted, 2 glowing, 3 glowing and tinted.
    float tinted = mod(aColor.a, 2.0);
    vGlow = step(1.5, aColor.a);
    vec3 base = aColor.rgb * mix(vec3(1.0), iColor.rgb, tinted);
    vColor = vec4(base * base, iColor.a);
    // A material's texture repeats once a metre on the face the normal picks.
    vec3 local = aPos / sqrt(max(iInvScale2, vec3(1e-12)));
    vec3 an = abs(aNormal);
    vUv = an.y > 0.5 ? local.xz : (an.x > 0.5 ? local.zy : local.xy);
    // Looked up a little off the surface, along its normal: no acne on faces the sun
    // grazes, and no gap between an object and its shadow.
    vShadow = uShadowMatrix * vec4(world.xyz + normalize(vNormal) * uShadowNormalOffset, 1.0);
    gl_Position = uViewProj * world;
}
)";

// vColor comes already squared to linear, while texture samples are used as they arrive. A
// positive layer is painted over the albedo by its alpha; a negative one multiplies the albedo and
// thins the fragment's alpha, and its sign is removed before the lookup. Five squarings give the
// 32nd power, and h4 raises that to the 128th for the coat. Faces turned from the sun skip the
// shadow lookup. Haze follows 1 - exp(-d * d): at 200 m with a density of 0.0035, d is 0.7 and
// about 39% is fog. Full glow cuts that share to 0.4 of itself, so lights carry further.
const char* const kLitFragment = "#version 330 core\n" SC_TONE_MAP SC_SHADOW R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vShadow;
in vec2 vUv;
in float vGlow;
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
uniform float uTextured;
uniform float uUvScale;
uniform sampler2D uAlbedo;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float facing = dot(n, uToSun);
    vec3 albedo = vColor.rgb;
    if (uTextured > 0.5) albedo *= texture(uAlbedo, vUv * uUvScale).rgb;
    float alpha = vColor.a;
    if (vTexel.z > 0.5) {
        vec4 t = texture(uMaterials, vTexel);
        albedo = mix(albedo, t.rgb, t.a);
    } else if (vTexel.z < -0.5) {
        vec4 t = texture(uMaterials, vec3(vTexel.xy, -vTexel.z));
        albedo *= t.rgb;
        alpha *= t.a;
    }
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec3 view = normalize(uEye - vWorld);
    // A small highlight, x^32 by squaring (cheaper than pow on a software rasteriser).
    float h = max(dot(n, normalize(uToSun + view)), 0.0);
    h *= h; h *= h; h *= h; h *= h; h *= h;
    float sun = facing > 0.0 ? facing * shadowAt(vShadow) : 0.0;
    vec3 colour = albedo * (ambient + uSun * sun) + uSun * (0.25 * h * sun);
    if (vGlowGloss.y > 0.0) {
        // Clear coat: the sky in the faces seen edge-on and a tight sun highlight on top.
        float f = 1.0 - max(dot(n, view), 0.0);
        f *= f; f *= f;
        float h4 = h * h; h4 *= h4;
        colour += vGlowGloss.y * (uSkyAmbient * (0.02 + 0.25 * f) + uSun * (0.9 * h4 * sun));
    }
    colour += albedo * vGlowGloss.x;
    float glow = max(vGlow, min(vGlowGloss.x, 1.0));
    colour = filmic(mix(colour, albedo * 2.2, vGlow));
    float d = length(vWorld - uEye) * uFogDensity;
    colour = mix(colour, uFog, (1.0 - exp(-d * d)) * (1.0 - 0.6 * glow));
    fragColor = vec4(encode(colour), alpha);
}
)";

// Draws instanced meshes into a depth-only target. The attribute locations are the same as in
// SC_INSTANCE_INPUTS, with normals and colours left out, so buffers laid out for the lit shader
// also fit here; a location changed there must change here too. The literal opens directly with
// #version because GLSL allows only blanks and comments before it.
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

// The body is empty because the rasteriser writes the depth by itself, and no colour output is
// declared.
const char* const kDepthFragment = R"(#version 330 core
void main() {}
)";

// The land and the scenery on it are lit at their vertices (their triangles are small
// on screen or their light changes slowly across them): each vertex carries its colour in
// the sun and in shadow, tone mapped and hazed already, and a pixel only looks up the sun's
// shadow map and picks between them. A software rasteriser pays per pixel: this keeps the
// half of the screen the land fills cheap.
#define SC_VERTEX_LIGHT                                                               \
    "uniform vec3 uToSun;\n"                                                          \
    "uniform vec3 uSun;\n"                                                            \
    "uniform vec3 uSkyAmbient;\n"                                                     \
    "uniform vec3 uGroundAmbient;\n"                                                  \
    "uniform vec3 uEye;\n"                                                            \
    "uniform vec3 uFog;\n"                                                            \
    "uniform float uFogDensity;\n"                                                    \
    "out vec3 vInSun;\n"                                                              \
    "out vec3 vInShadow;\n"                                                           \
    "void lightVertex(vec3 world, vec3 n, vec3 albedo, float glow) {\n"               \
    "    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);\n"         \
    "    vec3 sun = uSun * max(dot(n, uToSun), 0.0);\n"                               \
    "    float d = length(world - uEye) * uFogDensity;\n"                             \
    "    float fog = (1.0 - exp(-d * d)) * (1.0 - 0.6 * glow);\n"                     \
    "    vec3 lit = mix(albedo * (ambient + sun), albedo * 2.2, glow);\n"             \
    "    vec3 shaded = mix(albedo * ambient, albedo * 2.2, glow);\n"                  \
    "    vInSun = mix(filmic(lit), uFog, fog);\n"                                     \
    "    vInShadow = mix(filmic(shaded), uFog, fog);\n"                               \
    "}\n"

// Positions are taken as world coordinates, with no model matrix, and aNormal is used without
// normalising, so it must have unit length. SC_TONE_MAP has to come before SC_VERTEX_LIGHT, whose
// lightVertex calls filmic. The colour is squared to linear and the glow is 0, so the land takes
// the full haze. The shadow lookup is moved a fixed 0.15 along the normal, where the instanced
// shaders use a uniform. vNear falls from 1 at the eye to 0 at 120 units; at 60 it is 0.5.
const char* const kTerrainVertex = "#version 330 core\n" SC_TONE_MAP SC_VERTEX_LIGHT R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
out vec4 vShadow;
out vec2 vGround;
out float vNear;
void main() {
    lightVertex(aPos, aNormal, aColor * aColor, 0.0);
    vShadow = uShadowMatrix * vec4(aPos + aNormal * 0.15, 1.0);
    vGround = aPos.xz;
    vNear = 1.0 - clamp(length(aPos - uEye) / 120.0, 0.0, 1.0);
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Grain and grid are laid over colours that are already tone mapped and hazed, so they change the
// final brightness directly and the haze does not dim the grid. The grain swings the colour by up
// to 20% at the eye and 10% where vNear is 0.5, and past that range the texture is not read. Grid
// lines lie where x or z is a multiple of 16: at x = 16, fract(1.5) - 0.5 is 0, on a line, and at
// x = 8 the distance is 8, halfway between two. They fade out within 0.35 units.
const char* const kTerrainFragment = "#version 330 core\n" SC_TONE_MAP SC_SHADOW R"(
in vec3 vInSun;
in vec3 vInShadow;
in vec4 vShadow;
in vec2 vGround;
in float vNear;
uniform float uDetail;
uniform sampler2D uNoise;
uniform float uGrid;
uniform vec3 uGridColour;
out vec4 fragColor;
void main() {
    vec3 colour = mix(vInShadow, vInSun, shadowAt(vShadow));
    if (uDetail > 0.5 && vNear > 0.0) colour *= 1.0 + (texture(uNoise, vGround * 0.23).b - 0.5) * 0.4 * vNear;
    if (uGrid > 0.5) {
        vec2 g = abs(fract(vGround / 16.0 + 0.5) - 0.5) * 16.0;
        colour += uGridColour * (1.0 - smoothstep(0.0, 0.35, min(g.x, g.y)));
    }
    fragColor = vec4(encode(colour), 1.0);
}
)";

// Scenery: the lit shader's instancing with the land's lighting at its vertices.
const char* const kSceneryVertex = "#version 330 core\n" SC_TONE_MAP SC_VERTEX_LIGHT SC_INSTANCE_INPUTS R"(
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;
out vec4 vShadow;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPos, 1.0);
    vec3 n = normalize(mat3(model) * (aNormal * iInvScale2));
    float tinted = mod(aColor.a, 2.0);
    vec3 base = aColor.rgb * mix(vec3(1.0), iColor.rgb, tinted);
    lightVertex(world.xyz, n, base * base, step(1.5, aColor.a));
    vShadow = uShadowMatrix * vec4(world.xyz + n * uShadowNormalOffset, 1.0);
    gl_Position = uViewProj * world;
}
)";

// The blend happens after tone mapping, so a half-shadowed pixel is the mean of the two finished
// colours and not a fresh lighting result. Where a vertex faces away from the sun its two colours
// are equal, and the shadow map makes no difference there. With shadows off, shadowAt returns 1
// and the sunlit colour is shown.
const char* const kSceneryFragment = "#version 330 core\n" SC_TONE_MAP SC_SHADOW R"(
in vec3 vInSun;
in vec3 vInShadow;
in vec4 vShadow;
out vec4 fragColor;
void main() {
    fragColor = vec4(encode(mix(vInShadow, vInSun, shadowAt(vShadow))), 1.0);
}
)";

// The surface is given in world coordinates and stays flat: the ripples exist only in the normal
// that the fragment shader makes up, so neither the outline nor the depth moves with time.
const char* const kWaterVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uViewProj;
out vec3 vWorld;
void main() {
    vWorld = aPos;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The sky's share grows as the view gets flatter: looking straight down on still water gives 0.12,
// and a grazing view nears 0.72. Six squarings raise the sun's highlight to the 64th power, and it
// is added before tone mapping so that it rolls off instead of clipping. The colour is not
// multiplied by the fixed alpha of 0.88, so the blend function has to do that. No shadow map is
// read, so the highlight also shows where something stands before the sun.
const char* const kWaterFragment = "#version 330 core\n" SC_TONE_MAP R"(
in vec3 vWorld;
uniform vec3 uEye;
uniform vec3 uWater;
uniform vec3 uSkyTint;
uniform vec3 uFog;
uniform float uFogDensity;
uniform vec3 uToSun;
uniform vec3 uSun;
uniform float uTime;
out vec4 fragColor;
void main() {
    vec3 view = normalize(uEye - vWorld);
    // Ripples from two slow waves: enough to catch the sun.
    vec3 n = normalize(vec3(0.05 * sin(vWorld.x * 0.9 + uTime * 1.3), 1.0, 0.05 * sin(vWorld.z * 0.7 - uTime)));
    float fresnel = pow(1.0 - max(dot(view, n), 0.0), 4.0);
    vec3 colour = mix(uWater, uSkyTint, 0.12 + 0.6 * fresnel);
    float h = max(dot(n, normalize(uToSun + view)), 0.0);
    h *= h; h *= h; h *= h; h *= h; h *= h; h *= h;
    colour = filmic(colour + uSun * h * 0.8);
    float d = length(vWorld - uEye) * uFogDensity;
    colour = mix(colour, uFog, 1.0 - exp(-d * d));
    fragColor = vec4(encode(colour), 0.88);
}
)";

// Needs no vertex buffer, just a draw of three vertices with a vertex array bound, as the core
// profile demands. Vertices 0, 1 and 2 land on (-1, -1), (3, -1) and (-1, 3); the part outside the
// screen is clipped, and vNdc runs from -1 to 1 over what is left. A single triangle has no
// diagonal seam for pixels to be shaded twice along.
const char* const kScreenVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    // At the far plane, so a depth test of LEQUAL draws it only where nothing else is.
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The sky dome: a gradient from the horizon's haze (the fog's colour) to the zenith, a
// round sun where the shadows come from with its glow, two layers of drifting clouds
// (one on the low preset) and, at night, stars.
const char* const kSkyFragment = "#version 330 core\n" SC_TONE_MAP R"(
in vec2 vNdc;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uForward;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uToSun;
uniform vec3 uSun;
uniform float uSunDisc;
uniform float uGlow;
uniform vec3 uCloud;
uniform float uCloudCover;
uniform float uCloudLayers;
uniform float uNight;
uniform float uTime;
uniform sampler2D uNoise;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(uForward + uRight * vNdc.x + uUp * vNdc.y);
    float h = dir.y;
    vec3 colour = mix(uHorizon, uZenith, sqrt(clamp(h, 0.0, 1.0)));
    // The sun by its angle from the view direction (1 - cos a is a^2 / 2 near it).
    float angle = sqrt(max(2.0 * (1.0 - dot(dir, uToSun)), 0.0));
    float disc = 0.022 * uSunDisc;
    float wide = max(1.0 - angle * 0.9, 0.0), close = max(1.0 - angle * 6.0, 0.0);
    colour += uSun * uGlow * (0.12 * wide * wide + 0.5 * close * close * close);
    if (uSunDisc > 0.0) colour = mix(colour, uSun * 4.0, (1.0 - smoothstep(disc * 0.92, disc, angle)) * step(-0.01, h));
    if (h > 0.0) {
        vec2 p = dir.xz / (h + 0.12);
        float lift = smoothstep(0.0, 0.18, h);
        vec3 lit = uCloud * (0.75 + 0.45 * max(dot(normalize(vec3(dir.x, 0.3, dir.z)), uToSun), 0.0));
        float a = texture(uNoise, p * 0.11 + vec2(uTime * 0.002, 0.0)).r;
        float cover = smoothstep(1.0 - uCloudCover - 0.08, 1.0 - uCloudCover + 0.3, a);
        colour = mix(colour, lit, cover * lift * 0.92);
        if (uCloudLayers > 1.5) {
            float b = texture(uNoise, p * 0.31 + vec2(0.0, uTime * 0.004)).r;
            float wisps = smoothstep(1.0 - uCloudCover * 0.8, 1.2 - uCloudCover * 0.6, b);
            colour = mix(colour, lit * 1.05, wisps * lift * 0.5);
        }
        if (uNight > 0.5) {
            float s = texture(uNoise, dir.xz / (h + 0.4) * 3.0).g;
            colour += vec3(pow(s, 60.0) * 3.0) * lift;
        }
    }
    fragColor = vec4(encode(colour), 1.0);
}
)";

// Nothing is drawn within a radius of 0.5, and the glow is full from 1.2. At an aspect of 16:9 the
// middle of a side edge lies at 0.89, the middle of the top at 0.8 and a corner at about 1.2, so
// the corners glow most. The cap of 2 stops very wide screens from glowing further in. The colour
// is constant and only alpha varies, reaching 0.75 at a strength of 1, so this needs ordinary
// alpha blending.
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

// Maps vNdc from -1..1 to texture coordinates 0..1 and copies the colour with no tone mapping or
// encoding, so a frame that is already encoded is not encoded twice. How smooth the enlarged
// picture looks depends on the filter set on uFrame. Alpha is forced to 1, whatever the frame
// holds.
const char* const kUpscaleFragment = R"(#version 330 core
in vec2 vNdc;
uniform sampler2D uFrame;
out vec4 fragColor;
void main() {
    fragColor = vec4(texture(uFrame, vNdc * 0.5 + 0.5).rgb, 1.0);
}
)";

// The corners are meant to run from -0.5 to 0.5, which makes iPosSize.w the diameter and lets
// vCorner reach 1 at the quad's edge. The tail loses its part along the view before it turns the
// quad; if nearly nothing is left, as when a streak flies straight at the camera, the 1e-8 test
// keeps the camera's axes and spares normalize a zero vector. Only corners with a negative y are
// pulled back: at y = -0.5 the factor is 1, so they move by the whole of iTail, while the front
// half keeps its round shape.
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

// r is the squared distance from the centre, so the fade is one minus the fourth power of the
// distance: 0.94 halfway out and 0 at the rim, which hides the edge of the discard. The output
// expects blending with factors ONE and ONE_MINUS_SRC_ALPHA. An alpha of -0.5 then adds half the
// colour and keeps the background, while 0.5 adds the same and halves the background at the
// centre.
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
