#include "backends/gl/world_renderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "backends/gl/mat4.hpp"
#include "backends/gl/meshes.hpp"
#include "backends/gl/particles.hpp"
#include "backends/gl/shaders.hpp"
#include "backends/gl/sky_look.hpp"
#include "platform/particles.hpp"

namespace sc::gl {

namespace {

// One instance of a mesh: its model matrix, colour and 1 / scale² (turns the mesh's
// normals into world normals without an inverse per vertex).
struct Instance {
    float model[16];
    float color[4];
    float invScale2[3];
};
static_assert(sizeof(Instance) == 23 * sizeof(float));

struct GpuMesh {
    GLuint vao[2] = {0, 0};  // opaque, translucent
    GLuint vbo = 0, ibo = 0;
    GLuint instances[2] = {0, 0};
    GLsizei indexCount = 0;
    float torusThickness = 0;
    std::vector<Instance> batch[2];
    std::vector<float> depth[2];  // squared eye distance of each instance, for sorting
};

Vec3 toLinear(Color c) { return {std::pow(c.r, 2.2f), std::pow(c.g, 2.2f), std::pow(c.b, 2.2f)}; }

void uniform3(GLuint program, const char* name, Vec3 v) { glUniform3f(glGetUniformLocation(program, name), v.x, v.y, v.z); }
void uniform1(GLuint program, const char* name, float v) { glUniform1f(glGetUniformLocation(program, name), v); }
void uniformMat(GLuint program, const char* name, const Mat4& m) {
    glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, m.data());
}

// The six planes of a clip-space frustum, to skip instances wholly outside it.
struct Frustum {
    float p[6][4];
    explicit Frustum(const Mat4& vp) {
        for (int i = 0; i < 3; ++i)
            for (int s = 0; s < 2; ++s) {
                float* q = p[i * 2 + s];
                const float sign = s == 0 ? 1.0f : -1.0f;
                for (int c = 0; c < 4; ++c) q[c] = vp.at(3, c) + sign * vp.at(i, c);
                const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
                if (len > 0)
                    for (int c = 0; c < 4; ++c) q[c] /= len;
            }
    }
    bool sphereVisible(Vec3 c, float r) const {
        for (const auto& q : p)
            if (q[0] * c.x + q[1] * c.y + q[2] * c.z + q[3] < -r) return false;
        return true;
    }
};

// The instances in order of distance: near first for opaque ones (the depth test then
// skips the shading of what they hide), far first for translucent ones (they blend over
// what is behind them).
std::vector<Instance> byDistance(const std::vector<Instance>& list, const std::vector<float>& depth, bool nearFirst) {
    std::vector<uint32_t> order(list.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return nearFirst ? depth[a] < depth[b] : depth[a] > depth[b]; });
    std::vector<Instance> sorted;
    sorted.reserve(list.size());
    for (uint32_t i : order) sorted.push_back(list[i]);
    return sorted;
}

// Planes and rings are seen from both sides; `key` is a mesh's key in Impl::meshes.
bool twoSidedShape(int key) {
    return key / 1000 == static_cast<int>(Shape::Plane) || key / 1000 == static_cast<int>(Shape::Torus);
}

}  // namespace

struct WorldRenderer::Impl {
    RendererOptions options;
    // The player's look for this frame (the engine's presentation).
    bool safeColours = false, reducedMotion = false;
    GLuint litProgram = 0, depthProgram = 0, skyProgram = 0, vignetteProgram = 0;
    GLuint emptyVao = 0;
    GLuint shadowFbo = 0, shadowTexture = 0;
    std::map<int, GpuMesh> meshes;  // by shape, tori also by thickness
    ParticleBatch particles;
    ViewSelector views;

    GpuMesh& meshFor(Shape shape, Vec3 size) {
        float thickness = shape == Shape::Torus ? torusThicknessFor(size) : 0;
        int key = static_cast<int>(shape) * 1000 + static_cast<int>(std::lround(thickness * 100));
        auto it = meshes.find(key);
        if (it != meshes.end()) return it->second;
        GpuMesh& m = meshes[key];
        m.torusThickness = thickness;
        upload(m, buildMesh(shape, thickness));
        return m;
    }

    void upload(GpuMesh& m, const MeshData& data) {
        glGenBuffers(1, &m.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)), data.vertices.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &m.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)), data.indices.data(),
                     GL_STATIC_DRAW);
        m.indexCount = GLsizei(data.indices.size());
        for (int pass = 0; pass < 2; ++pass) {
            glGenVertexArrays(1, &m.vao[pass]);
            glBindVertexArray(m.vao[pass]);
            glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
            glGenBuffers(1, &m.instances[pass]);
            glBindBuffer(GL_ARRAY_BUFFER, m.instances[pass]);
            for (int c = 0; c < 4; ++c) {
                glEnableVertexAttribArray(GLuint(2 + c));
                glVertexAttribPointer(GLuint(2 + c), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                      reinterpret_cast<void*>(offsetof(Instance, model) + size_t(c) * 4 * sizeof(float)));
                glVertexAttribDivisor(GLuint(2 + c), 1);
            }
            glEnableVertexAttribArray(6);
            glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(offsetof(Instance, color)));
            glVertexAttribDivisor(6, 1);
            glEnableVertexAttribArray(7);
            glVertexAttribPointer(7, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(offsetof(Instance, invScale2)));
            glVertexAttribDivisor(7, 1);
        }
        glBindVertexArray(0);
    }

    void makeShadowMap() {
        if (options.shadowMapSize <= 0) return;
        glGenTextures(1, &shadowTexture);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, options.shadowMapSize, options.shadowMapSize, 0,
                     GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        const float white[4] = {1, 1, 1, 1};
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glDeleteFramebuffers(1, &shadowFbo);
            glDeleteTextures(1, &shadowTexture);
            shadowFbo = shadowTexture = 0;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Walks the scene tree once, keeping world transforms as it goes (the same composition
    // as Object::position / rotation / lossyScale), and sorts every visible Visual into
    // its mesh's opaque or translucent batch.
    void collect(const Engine& engine, const Frustum& eyeFrustum, const Frustum& lightFrustum, Vec3 eye,
                 std::vector<std::pair<GpuMesh*, Instance>>& shadowCasters) {
        for (auto& [key, m] : meshes) {
            m.batch[0].clear();
            m.batch[1].clear();
            m.depth[0].clear();
            m.depth[1].clear();
        }
        struct Frame {
            Vec3 pos;
            Quat rot;
            Vec3 scale;
        };
        auto visit = [&](auto& self, const Object& o, const Frame& parent, bool root) -> void {
            if (!o.activeInHierarchy() || o.rect) return;  // the UI is drawn by its own layer
            Frame f;
            if (root) {
                f = {o.localPosition(), o.localRotation(), o.localScale()};
            } else {
                f.pos = parent.pos + parent.rot * sc::scale(parent.scale, o.localPosition());
                f.rot = parent.rot * o.localRotation();
                f.scale = sc::scale(parent.scale, o.localScale());
            }
            const auto* emitter = o.get<ParticleEmitter>();
            if (emitter && emitter->isActiveAndEnabled() && !(reducedMotion && emitter->speedStreaks))
                particles.feed(*emitter, f.pos, f.rot);
            if (o.visual && !(emitter && emitter->isActiveAndEnabled() && emitter->replacesVisual))
                add(*o.visual, f.pos, f.rot, f.scale, eyeFrustum, lightFrustum, eye, shadowCasters);
            for (const Object* c : o.children()) self(self, *c, f, false);
        };
        for (const Object* r : engine.roots()) visit(visit, *r, Frame{}, true);
    }

    void add(const Visual& v, Vec3 pos, Quat rot, Vec3 scale, const Frustum& eyeFrustum, const Frustum& lightFrustum,
             Vec3 eye, std::vector<std::pair<GpuMesh*, Instance>>& shadowCasters) {
        if (v.color.a <= 0.001f) return;
        GpuMesh& mesh = meshFor(v.shape, v.size);
        Vec3 s = sc::scale(scale, v.size);
        if (v.shape == Shape::Torus) s.y = s.y / std::max(mesh.torusThickness, 1e-3f);
        const float radius = 0.5f * s.length() + 0.01f;
        const bool seen = eyeFrustum.sphereVisible(pos, radius);
        const bool opaque = v.color.a >= 0.999f;
        const bool casts = opaque && lightFrustum.sphereVisible(pos, radius);
        if (!seen && !casts) return;
        Instance in;
        const Mat4 model = Mat4::trs(pos, rot, s);
        std::copy(model.m.begin(), model.m.end(), in.model);
        const Color c = safeColours ? colourSafe(v.color) : v.color;
        in.color[0] = c.r, in.color[1] = c.g, in.color[2] = c.b, in.color[3] = c.a;
        auto inv2 = [](float k) { return std::fabs(k) > 1e-6f ? 1.0f / (k * k) : 0.0f; };
        in.invScale2[0] = inv2(s.x), in.invScale2[1] = inv2(s.y), in.invScale2[2] = inv2(s.z);
        if (casts) shadowCasters.emplace_back(&mesh, in);
        if (!seen) return;
        mesh.batch[opaque ? 0 : 1].push_back(in);
        mesh.depth[opaque ? 0 : 1].push_back((pos - eye).lengthSquared());
    }
};

WorldRenderer::WorldRenderer(RendererOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = options;
    impl_->litProgram = linkProgram(shaders::kLitVertex, shaders::kLitFragment, "lit");
    impl_->depthProgram = linkProgram(shaders::kDepthVertex, shaders::kDepthFragment, "shadow");
    impl_->skyProgram = linkProgram(shaders::kScreenVertex, shaders::kSkyFragment, "sky");
    impl_->vignetteProgram = linkProgram(shaders::kScreenVertex, shaders::kVignetteFragment, "vignette");
    glGenVertexArrays(1, &impl_->emptyVao);
    impl_->makeShadowMap();
    impl_->particles.init();
    for (Shape s : {Shape::Box, Shape::Sphere, Shape::Capsule, Shape::Cylinder, Shape::Plane, Shape::Ramp, Shape::Wedge})
        impl_->meshFor(s, {1, 1, 1});
}

WorldRenderer::~WorldRenderer() {
    for (auto& [key, m] : impl_->meshes) {
        glDeleteVertexArrays(2, m.vao);
        glDeleteBuffers(2, m.instances);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    impl_->particles.release();
    if (impl_->shadowFbo) glDeleteFramebuffers(1, &impl_->shadowFbo);
    if (impl_->shadowTexture) glDeleteTextures(1, &impl_->shadowTexture);
    glDeleteVertexArrays(1, &impl_->emptyVao);
    for (GLuint p : {impl_->litProgram, impl_->depthProgram, impl_->skyProgram, impl_->vignetteProgram}) glDeleteProgram(p);
}

void WorldRenderer::skipOpening(const Engine& engine) {
    // A rig that came alive long ago has shown all its shots.
    impl_->views.observe(engine, -1e9);
}

void WorldRenderer::observe(const Engine& engine) {
    impl_->views.observe(engine, const_cast<Engine&>(engine).time().unscaledTime());
}

void WorldRenderer::skipIntro() { impl_->views.skipSequence(); }

void WorldRenderer::draw(const Engine& engine, int fbWidth, int fbHeight) {
    Impl& w = *impl_;
    stats_ = {};
    if (fbWidth <= 0 || fbHeight <= 0) return;
    Engine& e = const_cast<Engine&>(engine);  // the clocks are only read
    w.safeColours = engine.presentation.colourSafe;
    w.reducedMotion = engine.presentation.reducedMotion;
    const double gameTime = e.time().time();
    const float gameDelta = lastGameTime_ < 0 ? 0.0f : static_cast<float>(std::max(0.0, gameTime - lastGameTime_));
    lastGameTime_ = gameTime;
    ViewPoint view = w.views.select(engine, e.time().unscaledTime());
    if (viewOverride_)
        if (std::optional<ViewPoint> own = viewOverride_(view)) view = *own;
    lastView_ = view;
    const SkyLook look = skyLookFor(engine.sky);
    const float aspect = float(fbWidth) / float(fbHeight);
    const Mat4 viewMat = Mat4::view(view.eye, view.rotation);
    const Mat4 proj = Mat4::perspective(view.fieldOfView, aspect, view.nearZ, std::min(view.farZ, 1500.0f));
    const Mat4 viewProj = proj * viewMat;

    // The sun's view: an orthographic box around the focus, snapped to whole texels so
    // the shadows do not shimmer as the car moves.
    const bool shadows = w.shadowFbo != 0 && look.sunStrength > 0.05f;
    const float radius = w.options.shadowRadius;
    Vec3 centre = view.focus;
    const Quat sunRot = Quat::lookRotation(-look.toSun, std::fabs(look.toSun.y) > 0.99f ? Vec3::forward() : Vec3::up());
    if (shadows) {
        const float texel = 2 * radius / float(w.options.shadowMapSize);
        Vec3 local = sunRot.inverse() * centre;
        local.x = std::floor(local.x / texel) * texel;
        local.y = std::floor(local.y / texel) * texel;
        centre = sunRot * local;
    }
    const Mat4 lightViewProj =
        Mat4::ortho(radius, radius, 1, 4 * radius) * Mat4::view(centre + look.toSun * (2 * radius), sunRot);
    const Frustum eyeFrustum(viewProj);
    const Frustum lightFrustum(shadows ? lightViewProj : Mat4::ortho(1e-3f, 1e-3f, 1e6f, 1e6f + 1));

    std::vector<std::pair<GpuMesh*, Instance>> casters;
    w.particles.beginFrame();
    w.collect(engine, eyeFrustum, lightFrustum, view.eye, casters);
    w.particles.update(gameDelta);

    // ------------------------------------------------ shadow pass
    GLint screenFbo = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &screenFbo);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    if (shadows) {
        std::map<GpuMesh*, std::vector<Instance>> byMesh;
        for (auto& [mesh, in] : casters) byMesh[mesh].push_back(in);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(w.shadowFbo));
        glViewport(0, 0, w.options.shadowMapSize, w.options.shadowMapSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(2.0f, 4.0f);
        glDisable(GL_CULL_FACE);
        glUseProgram(w.depthProgram);
        uniformMat(w.depthProgram, "uViewProj", lightViewProj);
        for (auto& [mesh, list] : byMesh) {
            glBindVertexArray(mesh->vao[1]);
            glBindBuffer(GL_ARRAY_BUFFER, mesh->instances[1]);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.size() * sizeof(Instance)), list.data(), GL_STREAM_DRAW);
            glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(list.size()));
            ++stats_.drawCalls;
            stats_.shadowInstances += int(list.size());
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(screenFbo));
    }

    glViewport(0, 0, fbWidth, fbHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const float tanHalf = std::tan(view.fieldOfView * 0.5f * kDegToRad);

    // ------------------------------------------------ meshes
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glUseProgram(w.litProgram);
    uniformMat(w.litProgram, "uViewProj", viewProj);
    // Clip space to shadow-map texture space.
    Mat4 bias;
    bias.at(0, 0) = bias.at(1, 1) = bias.at(2, 2) = 0.5f;
    bias.at(0, 3) = bias.at(1, 3) = bias.at(2, 3) = 0.5f;
    uniformMat(w.litProgram, "uShadowMatrix", bias * lightViewProj);
    uniform1(w.litProgram, "uShadowOn", shadows ? 1.0f : 0.0f);
    uniform1(w.litProgram, "uShadowTexel", 1.0f / float(std::max(1, w.options.shadowMapSize)));
    uniform3(w.litProgram, "uToSun", look.toSun);
    uniform3(w.litProgram, "uSun", toLinear(look.sun) * look.sunStrength);
    uniform3(w.litProgram, "uSkyAmbient", toLinear(look.skyAmbient) * look.ambientStrength);
    uniform3(w.litProgram, "uGroundAmbient", toLinear(look.groundAmbient) * look.ambientStrength);
    uniform3(w.litProgram, "uFog", toLinear(engine.sky.horizon));
    uniform1(w.litProgram, "uFogDensity", look.fogDensity);
    uniform3(w.litProgram, "uEye", view.eye);
    glUniform1i(glGetUniformLocation(w.litProgram, "uShadowMap"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, w.shadowTexture);
    for (auto& [key, m] : w.meshes) {
        if (m.batch[0].empty()) continue;
        const bool twoSided = twoSidedShape(key);
        if (twoSided) glDisable(GL_CULL_FACE);
        const std::vector<Instance> sorted = byDistance(m.batch[0], m.depth[0], true);
        glBindVertexArray(m.vao[0]);
        glBindBuffer(GL_ARRAY_BUFFER, m.instances[0]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sorted.size() * sizeof(Instance)), sorted.data(), GL_STREAM_DRAW);
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(m.batch[0].size()));
        if (twoSided) glEnable(GL_CULL_FACE);
        ++stats_.drawCalls;
        stats_.instances += int(m.batch[0].size());
    }

    // ------------------------------------------------ sky
    // After the opaque meshes, at the far plane: only the pixels nothing covers are shaded.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(w.skyProgram);
    uniform3(w.skyProgram, "uRight", view.rotation * Vec3::right() * (tanHalf * aspect));
    uniform3(w.skyProgram, "uUp", view.rotation * Vec3::up() * tanHalf);
    uniform3(w.skyProgram, "uForward", view.rotation * Vec3::forward());
    uniform3(w.skyProgram, "uZenith", toLinear(engine.sky.zenith));
    uniform3(w.skyProgram, "uHorizon", toLinear(engine.sky.horizon));
    uniform3(w.skyProgram, "uGround", toLinear(look.groundAmbient));
    uniform3(w.skyProgram, "uToSun", look.toSun);
    uniform3(w.skyProgram, "uSun", toLinear(look.sun));
    uniform1(w.skyProgram, "uSunDisc", look.sunDiscSize);
    glBindVertexArray(w.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;

    // ------------------------------------------------ translucent meshes, far to near
    // The lit program again (the sky's is bound): its uniforms are as set above.
    glUseProgram(w.litProgram);
    glBindTexture(GL_TEXTURE_2D, w.shadowTexture);
    glDepthFunc(GL_LESS);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (auto& [key, m] : w.meshes) {
        auto& list = m.batch[1];
        if (list.empty()) continue;
        // Closed shapes show their near side only, so a see-through car reads as one
        // shell instead of a tangle of every face behind it.
        if (twoSidedShape(key))
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        const std::vector<Instance> sorted = byDistance(list, m.depth[1], false);
        glBindVertexArray(m.vao[1]);
        glBindBuffer(GL_ARRAY_BUFFER, m.instances[1]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sorted.size() * sizeof(Instance)), sorted.data(), GL_STREAM_DRAW);
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(sorted.size()));
        ++stats_.drawCalls;
        stats_.instances += int(sorted.size());
    }

    glDisable(GL_CULL_FACE);

    // ------------------------------------------------ particles
    stats_.particles = w.particles.draw(viewProj, view.rotation, look, engine.sky);
    if (stats_.particles > 0) ++stats_.drawCalls;

    // ------------------------------------------------ nitro vignette
    if (vignette_ > 0.001f) {
        glDisable(GL_DEPTH_TEST);
        glUseProgram(w.vignetteProgram);
        uniform1(w.vignetteProgram, "uStrength", std::min(vignette_, 1.0f));
        uniform1(w.vignetteProgram, "uAspect", aspect);
        glBindVertexArray(w.emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats_.drawCalls;
    }

    glBindVertexArray(0);
    glUseProgram(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace sc::gl
