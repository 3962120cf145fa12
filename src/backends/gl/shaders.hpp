#pragma once
#include <epoxy/gl.h>

namespace sc::gl {

// Compiles and links a vertex and a fragment shader; throws std::runtime_error with the
// driver's log, naming `what`, when either fails.
GLuint linkProgram(const char* vertexSource, const char* fragmentSource, const char* what);

namespace shaders {
extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kTerrainVertex;
extern const char* const kTerrainFragment;
extern const char* const kSceneryVertex;
extern const char* const kSceneryFragment;
extern const char* const kWaterVertex;
extern const char* const kWaterFragment;
extern const char* const kScreenVertex;  // one triangle over the whole screen
extern const char* const kSkyFragment;
extern const char* const kVignetteFragment;
extern const char* const kUpscaleFragment;  // a smaller picture over the whole screen
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
}  // namespace shaders

}  // namespace sc::gl
