#pragma once
#include <epoxy/gl.h>

#include "backends/gl/mat4.hpp"
#include "platform/math.hpp"

namespace sc::gl {

// A scene colour (sRGB) in the linear light the shaders light with: their encoding is a
// gamma of 2.
inline Vec3 toLinear(Color c) { return {c.r * c.r, c.g * c.g, c.b * c.b}; }

// Values for the uniforms of the program in use, by name.
inline void uniform3(GLuint program, const char* name, Vec3 v) {
    glUniform3f(glGetUniformLocation(program, name), v.x, v.y, v.z);
}
inline void uniform1(GLuint program, const char* name, float v) { glUniform1f(glGetUniformLocation(program, name), v); }
inline void uniformMat(GLuint program, const char* name, const Mat4& m) {
    glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, m.data());
}
inline void sampler(GLuint program, const char* name, int unit) { glUniform1i(glGetUniformLocation(program, name), unit); }

}  // namespace sc::gl
