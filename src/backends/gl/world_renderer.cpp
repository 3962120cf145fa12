#include "backends/gl/world_renderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <unordered_map>
#include <vector>

#include "backends/gl/car_effects.hpp"
#include "backends/gl/frustum.hpp"
#include "backends/gl/gpu_mesh.hpp"
#include "backends/gl/land_layer.hpp"
#include "backends/gl/look_models.hpp"
#include "backends/gl/mat4.hpp"
#include "backends/gl/material_textures.hpp"
#include "backends/gl/meshes.hpp"
#include "backends/gl/particles.hpp"
#include "backends/gl/shaders.hpp"
#include "backends/gl/sky_textures.hpp"
#include "backends/gl/world_site.hpp"
#include "backends/gl/world_theme.hpp"
#include "platform/particles.hpp"
#include "platform/vehicle.hpp"

namespace sc::gl {

namespace {

// An object still for this many drawn frames joins the sun's map of still things.
constexpr int kStillFrames = 20;
// A model's part this long or shorter (m) casts no shadow.
constexpr float kLeastCaster = 0.35f;
// How far past its visual's bounds a model may reach, m.
constexpr float kModelReach = 10;

// The shaders' encoding is a gamma of 2.
Vec3 toLinear(Color c) { return {c.r * c.r, c.g * c.g, c.b * c.b}; }

void uniform3(GLuint program, const char* name, Vec3 v) { glUniform3f(glGetUniformLocation(program, name), v.x, v.y, v.z); }
void uniform1(GLuint program, const char* name, float v) { glUniform1f(glGetUniformLocation(program, name), v); }
void uniformMat(GLuint program, const char* name, const Mat4& m) {
    glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, m.data());
}
void sampler(GLuint program, const char* name, int unit) { glUniform1i(glGetUniformLocation(program, name), unit); }

// One mesh of the Visuals with a material, and this frame's instances of it.
struct MeshEntry {
    GpuMesh gpu;
    Shape shape = Shape::Box;
    float torusThickness = 0;
    uint8_t material = 0;
    std::vector<Instance> batch[2];  // opaque, see-through
    std::vector<float> depth[2];     // squared eye distance of each instance, for sorting
    std::vector<Instance> sorted;
};

// Planes and rings are seen from both sides.
bool twoSided(Shape s) { return s == Shape::Plane || s == Shape::Torus; }

// The instances in order of distance: near first for opaque ones (the depth test then
// skips the shading of what they hide), far first for see-through ones (they blend over
// what is behind them).
void byDistance(const std::vector<Instance>& list, const std::vector<float>& depth, bool nearFirst,
                std::vector<Instance>& sorted) {
    std::vector<uint32_t> order(list.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return nearFirst ? depth[a] < depth[b] : depth[a] > depth[b]; });
    sorted.clear();
    for (uint32_t i : order) sorted.push_back(list[i]);
}

struct DepthMap {
    GLuint fbo = 0, texture = 0;
    int size = 0;

    bool make(int texels) {
        size = texels;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        const float white[4] = {1, 1, 1, 1};
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!ok) release();
        return ok;
    }
    void release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (texture) glDeleteTextures(1, &texture);
        fbo = texture = 0;
    }
};

struct Caster {
    MeshEntry* mesh;
    Instance instance;
    bool still;
};

struct MaterialTexture {
    GLuint texture = 0;
    float repeats = 1;
};

}  // namespace

struct WorldRenderer::Impl {
    RendererOptions options;
    // The player's look for this frame (the engine's presentation).
    bool safeColours = false, reducedMotion = false;
    Quality quality = Quality::Medium;
    QualitySettings q;
    GLuint litProgram = 0, depthProgram = 0, skyProgram = 0, terrainProgram = 0, sceneryProgram = 0, waterProgram = 0,
           vignetteProgram = 0;
    GLuint emptyVao = 0;
    GLuint noise = 0;
    DepthMap stillMap, sunMap;  // the still things; the still things and the moving ones
    std::map<int, MeshEntry> meshes;  // by shape, tori also by thickness, and material
    ParticleBatch particles;
    ViewSelector views;
    LandLayer land;
    uint64_t landKey = 0;
    const Object* net = nullptr;  // this frame's level net
    std::vector<Caster> casters;
    std::unordered_map<const Object*, std::pair<uint64_t, int>> motion;  // stamp, frame it last moved
    std::unordered_map<MeshEntry*, std::vector<Instance>> casterBatches;
    int frame = 0;
    // The still things' map as last drawn.
    bool stillValid = false;
    Vec3 stillCentre;
    uint64_t stillSet = 0, stillLandKey = 0;
    std::array<MaterialTexture, 256> materials{};

    int shadowMapSize() const { return options.shadowMapSize >= 0 ? options.shadowMapSize : q.shadowMapSize; }

    void makeShadowMaps() {
        stillMap.release();
        sunMap.release();
        stillValid = false;
        const int size = shadowMapSize();
        if (size <= 0) return;
        if (!stillMap.make(size) || !sunMap.make(size)) {
            stillMap.release();
            sunMap.release();
        }
    }

    // A model part's mesh: a primitive, or one of the models' own (kept under keys of
    // their own, below every primitive's).
    MeshEntry& meshFor(int mesh, Vec3 size) {
        if (mesh < int(ModelMesh::Star)) {
            Visual v;
            v.shape = Shape(mesh);
            v.size = size;
            return meshFor(v);
        }
        const int key = -mesh;
        auto it = meshes.find(key);
        if (it != meshes.end()) return it->second;
        MeshEntry& m = meshes[key];
        m.gpu.upload(tintedMesh(buildStarMesh()));
        return m;
    }

    MeshEntry& meshFor(const Visual& v) {
        const float thickness = v.shape == Shape::Torus ? torusThicknessFor(v.size) : 0;
        const int key = int(v.material) * 100000 + static_cast<int>(v.shape) * 1000 + int(std::lround(thickness * 100));
        auto it = meshes.find(key);
        if (it != meshes.end()) return it->second;
        MeshEntry& m = meshes[key];
        m.shape = v.shape;
        m.torusThickness = thickness;
        m.material = v.material;
        m.gpu.upload(tintedMesh(buildMesh(v.shape, thickness)));
        return m;
    }

    // Walks the scene tree once, keeping world transforms as it goes (the same composition
    // as Object::position / rotation / lossyScale), sorts every visible Visual into its
    // mesh's opaque or see-through batch, and finds the level's net.
    void collect(const Engine& engine, const Frustum& eyeFrustum, const Frustum& lightFrustum, Vec3 eye) {
        for (auto& [key, m] : meshes)
            for (int p = 0; p < 2; ++p) m.batch[p].clear(), m.depth[p].clear();
        casters.clear();
        net = nullptr;
        struct Frame {
            Vec3 pos;
            Quat rot;
            Vec3 scale;
        };
        auto visit = [&](auto& self, const Object& o, const Frame& parent, bool root, const ModelState& state) -> void {
            if (!o.activeInHierarchy() || o.rect) return;  // the UI is drawn by its own layer
            Frame f;
            if (root) {
                f = {o.localPosition(), o.localRotation(), o.localScale()};
            } else {
                f.pos = parent.pos + parent.rot * sc::scale(parent.scale, o.localPosition());
                f.rot = parent.rot * o.localRotation();
                f.scale = sc::scale(parent.scale, o.localScale());
            }
            if (!net && o.compareTag("gameover")) net = &o;
            const ModelState* here = &state;
            ModelState ofCar;
            if (const auto* car = o.get<CarController>()) {
                ofCar = carState(o, *car, state);
                here = &ofCar;
                sampleCar(o, *car, f.pos, f.rot);
            }
            const auto* emitter = o.get<ParticleEmitter>();
            if (emitter && emitter->isActiveAndEnabled() && !(reducedMotion && emitter->speedStreaks))
                particles.feed(*emitter, f.pos, f.rot);
            if (o.visual && !(emitter && emitter->isActiveAndEnabled() && emitter->replacesVisual))
                add(o, *o.visual, f.pos, f.rot, f.scale, eyeFrustum, lightFrustum, eye, *here);
            // A dressed car body's model stands in for the parts under it.
            if (o.visual && o.visual->look == Look::CarBody) return;
            for (const Object* c : o.children()) self(self, *c, f, false, *here);
        };
        carSamples.clear();
        roads.clear();
        ModelState world;
        world.time = modelTime;
        world.headlights = headlights;
        for (const Object* r : engine.roots()) visit(visit, *r, Frame{}, true, world);
        for (auto it = leans.begin(); it != leans.end();) it = it->second.seen ? (it->second.seen = false, ++it) : leans.erase(it);
        for (CarSample& c : carSamples) {
            c.onRoad = overRoad(c.contacts[2]) || overRoad(c.contacts[3]);
            effects.observe(c);
        }
    }

    // How a car's body sits this frame: lights from its pedals, a lean on its springs that
    // follows the steering and the pedals with a spring's lag.
    ModelState carState(const Object& o, const CarController& car, const ModelState& outer) {
        ModelState s = outer;
        s.braking = car.brakeInput > 0.05f || car.handbrakeInput > 0.05f;
        s.grounded = car.wheelsOnGround() >= 2;
        const CarTuning& t = car.tuning();
        const float sag = t.suspensionStiffness > 0 ? 9.81f / (4 * t.suspensionStiffness) : 0;
        s.ground = -t.size.y / 2 - std::max(t.suspensionTravel - sag, 0.0f);
        const float speed = car.speed();
        const float pace = std::clamp(std::fabs(speed) / 20.0f, 0.0f, 1.0f);
        const float roll = -std::clamp(car.steerInput, -1.0f, 1.0f) * pace * 3.5f;
        float pitch = 0;
        if (s.braking && std::fabs(speed) > 1) pitch = 2.5f * std::min(std::fabs(speed) / 10.0f, 1.0f);
        else if (car.throttleInput > 0.1f && speed < 15) pitch = -1.5f * car.throttleInput;
        Lean& lean = leans[&o];
        const float k = 1 - std::exp(-8 * frameDelta);
        lean.roll += (roll - lean.roll) * k;
        lean.pitch += (pitch - lean.pitch) * k;
        lean.seen = true;
        s.roll = lean.roll;
        s.pitch = lean.pitch;
        return s;
    }

    // What the effects need of a car: its pose and pedals, where its wheels meet the road.
    void sampleCar(const Object& o, const CarController& car, Vec3 pos, Quat rot) {
        CarSample c;
        c.id = &o;
        c.position = pos;
        c.rotation = rot;
        c.speed = car.speed();
        c.braking = car.brakeInput > 0.05f;
        c.handbrake = car.handbrakeInput > 0.05f;
        c.wheelsOnGround = car.wheelsOnGround();
        const CarTuning& t = car.tuning();
        const float sag = t.suspensionStiffness > 0 ? 9.81f / (4 * t.suspensionStiffness) : 0;
        for (int i = 0; i < 4; ++i) {
            const Vec3 mount = t.wheelMount(i);
            c.contacts[size_t(i)] =
                pos + rot * Vec3{mount.x, mount.y - std::max(t.suspensionTravel - sag, 0.0f) - t.wheelRadius, mount.z};
        }
        const Object* burner = o.find("AfterBurner1");
        c.nitro = burner && burner->activeSelf();
        carSamples.push_back(c);
    }

    // Whether a point lies over one of the road pieces seen this frame.
    bool overRoad(Vec3 p) const {
        for (const RoadBox& r : roads) {
            const Vec3 local = r.rotation.inverse() * (p - r.centre);
            if (std::fabs(local.x) <= r.half.x && std::fabs(local.z) <= r.half.z && local.y > -r.half.y - 1 &&
                local.y < r.half.y + 2.5f)
                return true;
        }
        return false;
    }

    // The skid marks as dark see-through strips on the road, fading before they go.
    void addSkidMarks(const Frustum& eyeFrustum, Vec3 eye) {
        MeshEntry& plane = meshFor(int(Shape::Plane), {1, 1, 1});
        for (const SkidMark& m : effects.skidMarks()) {
            const Vec3 d = m.to - m.from;
            const float length = d.length();
            if (length < 1e-3f) continue;
            const Vec3 centre = (m.from + m.to) * 0.5f;
            if (!eyeFrustum.sphereVisible(centre, length)) continue;
            const float fade = 1 - m.age / CarEffects::kSkidSeconds;
            const Quat rot = Quat::lookRotation(d / length, Vec3::up());
            plane.batch[1].push_back(
                Instance::of(centre, rot, {0.24f, 1, length + 0.05f}, {0.04f, 0.04f, 0.045f, 0.55f * fade}));
            plane.depth[1].push_back((centre - eye).lengthSquared());
        }
    }

    void add(const Object& o, const Visual& v, Vec3 pos, Quat rot, Vec3 scale, const Frustum& eyeFrustum,
             const Frustum& lightFrustum, Vec3 eye, const ModelState& state) {
        if (v.color.a <= 0.001f) return;
        if (v.look != Look::Plain) {
            // A model reaches a little past its visual (a gate's arch and flags, a car's
            // light on the road): one out of both views is not built at all.
            const float reach = 0.5f * sc::scale(scale, v.size).length() + kModelReach;
            if (!eyeFrustum.sphereVisible(pos, reach) && !lightFrustum.sphereVisible(pos, reach)) return;
            parts.clear();
            if (dressModel(v, state, parts)) {
                for (const ModelPart& p : parts) {
                    const float surface[4] = {float(p.material), float(p.mapping), p.glow, p.gloss};
                    MeshEntry& mesh = meshFor(p.mesh, p.size);
                    // Small parts (lights, trims, spokes, flags) leave no shadow worth its draw.
                    const bool casts = std::max({p.size.x, p.size.y, p.size.z}) > kLeastCaster;
                    addInstance(o, mesh, pos + rot * sc::scale(scale, p.position), rot * p.rotation, sc::scale(scale, p.size),
                                p.color, surface, eyeFrustum, lightFrustum, eye, casts);
                }
                return;
            }
        }
        const Material material = materialOf(v.look);
        if (material != Material::None && material != Material::Planks) {
            roads.push_back({pos, rot, sc::scale(scale, v.size) * 0.5f});
            // Road pieces overlap where they join (the slabs of a turn): a lift of a few
            // millimetres, different for each, keeps their paint from flickering through.
            const float key = std::fabs(pos.x * 0.731f + pos.z * 0.377f);
            pos.y += 0.004f * (key - std::floor(key));
        }
        const float surface[4] = {float(material), float(mappingOf(material)), 0, 0};
        addInstance(o, meshFor(v), pos, rot, sc::scale(scale, v.size), v.color, surface, eyeFrustum, lightFrustum, eye);
    }

    void addInstance(const Object& o, MeshEntry& mesh, Vec3 pos, Quat rot, Vec3 s, Color color, const float (&surface)[4],
                     const Frustum& eyeFrustum, const Frustum& lightFrustum, Vec3 eye, bool mayCast = true) {
        if (mesh.shape == Shape::Torus) s.y = s.y / std::max(mesh.torusThickness, 1e-3f);
        const float radius = 0.5f * s.length() + 0.01f;
        const bool seen = eyeFrustum.sphereVisible(pos, radius);
        const bool opaque = color.a >= 0.999f;
        const bool casts = mayCast && opaque && sunMap.fbo && lightFrustum.sphereVisible(pos, radius);
        if (!seen && !casts) return;
        Instance in = Instance::of(pos, rot, s, safeColours ? colourSafe(color) : color);
        std::copy(std::begin(surface), std::end(surface), in.surface);
        if (casts) casters.push_back({&mesh, in, still(o)});
        if (!seen) return;
        mesh.batch[opaque ? 0 : 1].push_back(in);
        mesh.depth[opaque ? 0 : 1].push_back((pos - eye).lengthSquared());
    }

    struct RoadBox {
        Vec3 centre;
        Quat rotation;
        Vec3 half;
    };
    std::vector<RoadBox> roads;
    std::vector<CarSample> carSamples;
    CarEffects effects;
    ViewPoint steadyView;  // the last shot with its car over the road
    bool haveSteadyView = false;
    struct Lean {
        float roll = 0, pitch = 0;
        bool seen = false;
    };
    std::unordered_map<const Object*, Lean> leans;
    std::vector<ModelPart> parts;  // kept between visuals to save the allocations
    GLuint dressing = 0;           // the texture array of the dressing materials
    float modelTime = 0, frameDelta = 0;
    bool headlights = false;

    // Whether an object has not moved for a while; one first seen counts as still.
    bool still(const Object& o) {
        const uint64_t stamp = o.transformStamp();
        auto [it, fresh] = motion.try_emplace(&o, stamp, frame - kStillFrames - 1);
        if (!fresh && it->second.first != stamp) it->second = {stamp, frame};
        return frame - it->second.second > kStillFrames;
    }

    void ensureLand(const Engine& engine, const Theme& theme) {
        const uint64_t id = siteIdentity(net);
        const uint64_t key = id ? id ^ (uint64_t(theme.kind) + 1) * 0x9e3779b97f4a7c15ull ^ (uint64_t(quality) << 40) : 0;
        if (key == landKey) return;
        landKey = key;
        motion.clear();
        if (!id) {
            land.release();
            return;
        }
        land.upload(buildLand(readSite(engine), theme, q.land), theme);
    }

    void drawCasters(bool stillOnes, RenderStats& stats) {
        casterBatches.clear();
        for (const Caster& c : casters)
            if (c.still == stillOnes) casterBatches[c.mesh].push_back(c.instance);
        for (auto& [mesh, list] : casterBatches) {
            stats.shadowInstances += mesh->gpu.draw(1, list);
            ++stats.drawCalls;
        }
    }
};

WorldRenderer::WorldRenderer(RendererOptions options) : impl_(std::make_unique<Impl>()) {
    Impl& w = *impl_;
    w.options = options;
    w.quality = options.quality;
    w.q = settingsFor(w.quality);
    w.litProgram = linkProgram(shaders::kLitVertex, shaders::kLitFragment, "lit");
    w.depthProgram = linkProgram(shaders::kDepthVertex, shaders::kDepthFragment, "shadow");
    w.skyProgram = linkProgram(shaders::kScreenVertex, shaders::kSkyFragment, "sky");
    w.terrainProgram = linkProgram(shaders::kTerrainVertex, shaders::kTerrainFragment, "terrain");
    w.sceneryProgram = linkProgram(shaders::kSceneryVertex, shaders::kSceneryFragment, "scenery");
    w.waterProgram = linkProgram(shaders::kWaterVertex, shaders::kWaterFragment, "water");
    w.vignetteProgram = linkProgram(shaders::kScreenVertex, shaders::kVignetteFragment, "vignette");
    glGenVertexArrays(1, &w.emptyVao);
    w.noise = makeNoiseTexture();
    w.makeShadowMaps();
    w.particles.init();
    w.particles.field().setScale(w.q.particleShare);
    w.dressing = makeMaterialTextures();
    for (Shape s : {Shape::Box, Shape::Sphere, Shape::Capsule, Shape::Cylinder, Shape::Plane, Shape::Ramp, Shape::Wedge})
        w.meshFor(int(s), {1, 1, 1});
}

WorldRenderer::~WorldRenderer() {
    Impl& w = *impl_;
    for (auto& [key, m] : w.meshes) m.gpu.release();
    w.land.release();
    w.particles.release();
    w.stillMap.release();
    w.sunMap.release();
    glDeleteTextures(1, &w.noise);
    glDeleteTextures(1, &w.dressing);
    glDeleteVertexArrays(1, &w.emptyVao);
    for (GLuint p : {w.litProgram, w.depthProgram, w.skyProgram, w.terrainProgram, w.sceneryProgram, w.waterProgram,
                     w.vignetteProgram})
        glDeleteProgram(p);
}

void WorldRenderer::setQuality(Quality quality) {
    Impl& w = *impl_;
    if (quality == w.quality) return;
    const int before = w.shadowMapSize();
    w.quality = quality;
    w.q = settingsFor(quality);
    w.particles.field().setScale(w.q.particleShare);
    if (w.shadowMapSize() != before) w.makeShadowMaps();
    w.landKey = ~uint64_t(0);  // built again with the preset's scenery
}

Quality WorldRenderer::quality() const { return impl_->quality; }
const QualitySettings& WorldRenderer::settings() const { return impl_->q; }
void WorldRenderer::finish() { glFinish(); }

void WorldRenderer::setMaterialTexture(uint8_t material, unsigned texture, float repeatsPerMetre) {
    if (material == 0) return;
    impl_->materials[material] = {texture, repeatsPerMetre};
}

void WorldRenderer::skipIntro() { impl_->views.skipSequence(); }

void WorldRenderer::skipOpening(const Engine& engine) {
    // A rig that came alive long ago has shown all its shots.
    impl_->views.observe(engine, -1e9);
}

void WorldRenderer::observe(const Engine& engine) {
    impl_->views.observe(engine, const_cast<Engine&>(engine).time().unscaledTime());
}

void WorldRenderer::draw(const Engine& engine, int fbWidth, int fbHeight) {
    Impl& w = *impl_;
    stats_ = {};
    if (fbWidth <= 0 || fbHeight <= 0) return;
    ++w.frame;
    Engine& e = const_cast<Engine&>(engine);  // the clocks are only read
    w.safeColours = engine.presentation.colourSafe;
    w.reducedMotion = engine.presentation.reducedMotion;
    const double gameTime = e.time().time();
    const float gameDelta = lastGameTime_ < 0 ? 0.0f : static_cast<float>(std::max(0.0, gameTime - lastGameTime_));
    lastGameTime_ = gameTime;
    ViewPoint view = w.views.select(engine, e.time().unscaledTime());
    if (holdView_ && w.haveSteadyView) view = w.steadyView;
    if (viewOverride_)
        if (std::optional<ViewPoint> own = viewOverride_(view)) view = *own;
    lastView_ = view;
    // A hard landing shakes the camera a little for a moment, on the game's clock.
    if (cameraShake_ && !w.reducedMotion && w.effects.shake() > 0) {
        const float t = float(gameTime), a = 0.22f * w.effects.shake();
        view.eye += view.rotation * Vec3{a * std::sin(t * 47), a * std::sin(t * 59 + 1), 0};
    }
    const bool timed = e.scenes().activeName() == "GamePlay";
    const Theme& theme = themeFor(engine.sky, timed);
    const SkyLook& look = theme.look;
    const float aspect = float(fbWidth) / float(fbHeight);
    const float farZ = std::min(view.farZ, w.q.drawDistance);
    // Thick enough that what the far plane cuts has faded into the haze.
    const float fogDensity = std::max(look.fogDensity, 1.9f / farZ);
    const Mat4 viewMat = Mat4::view(view.eye, view.rotation);
    const Mat4 proj = Mat4::perspective(view.fieldOfView, aspect, view.nearZ, farZ);
    const Mat4 viewProj = proj * viewMat;

    // The sun's view: an orthographic box around the focus, half again as wide as the
    // sharpest shadows need and moved in steps of a third of that, so it stays put while
    // the car drives about in it and the map of still things is drawn again only then.
    const bool shadows = w.sunMap.fbo != 0 && look.sunStrength > 0.05f;
    const float radius = w.options.shadowRadius * 1.5f;
    const Quat sunRot = Quat::lookRotation(-look.toSun, std::fabs(look.toSun.y) > 0.99f ? Vec3::forward() : Vec3::up());
    Vec3 centre = view.focus;
    {
        const float step = radius / 3;
        Vec3 local = sunRot.inverse() * centre;
        local = {std::floor(local.x / step) * step, std::floor(local.y / step) * step, std::floor(local.z / step) * step};
        centre = sunRot * local;
    }
    const Mat4 lightViewProj =
        Mat4::ortho(radius, radius, 1, 4 * radius) * Mat4::view(centre + look.toSun * (2 * radius), sunRot);
    const Frustum eyeFrustum(viewProj);
    const Frustum lightFrustum(shadows ? lightViewProj : Mat4::ortho(1e-3f, 1e-3f, 1e6f, 1e6f + 1));

    w.particles.beginFrame();
    w.modelTime = float(gameTime);
    w.frameDelta = gameDelta;
    w.headlights = look.sunStrength < 0.8f || theme.nightSky || engine.sky.name == "Dusk";
    w.collect(engine, eyeFrustum, lightFrustum, view.eye);
    if (!holdView_ && w.overRoad(view.focus)) {
        w.steadyView = view;
        w.haveSteadyView = true;
    }
    w.particles.update(gameDelta);
    w.effects.setStreaks(!w.reducedMotion);
    w.effects.update(gameDelta, w.particles.field(), view.eye, view.rotation * Vec3::forward());
    w.addSkidMarks(eyeFrustum, view.eye);
    w.ensureLand(engine, theme);

    GLint screenFbo = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &screenFbo);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);

    // ------------------------------------------------ 1. the sun's shadow map
    GLuint sunTexture = w.sunMap.texture;
    if (shadows) {
        uint64_t set = 0;
        bool moving = false;
        for (const Caster& c : w.casters) {
            if (c.still) set += std::hash<const void*>{}(c.mesh) * 31 + uint64_t(std::lround(c.instance.model[12] * 8)) * 131 +
                                uint64_t(std::lround(c.instance.model[14] * 8)) * 7919 + 1;
            else moving = true;
        }
        const int size = w.sunMap.size;
        glViewport(0, 0, size, size);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.0f);
        glDisable(GL_CULL_FACE);
        glUseProgram(w.depthProgram);
        uniformMat(w.depthProgram, "uViewProj", lightViewProj);
        if (!w.stillValid || !(centre == w.stillCentre) || set != w.stillSet || w.stillLandKey != w.landKey) {
            glBindFramebuffer(GL_FRAMEBUFFER, w.stillMap.fbo);
            glClear(GL_DEPTH_BUFFER_BIT);
            w.drawCasters(true, stats_);
            int draws = 0;
            stats_.shadowInstances += w.land.drawScenery(lightFrustum, centre, radius * 2, 1, draws);
            stats_.drawCalls += draws;
            w.stillValid = true, w.stillCentre = centre, w.stillSet = set, w.stillLandKey = w.landKey;
            stats_.shadowRedrawn = true;
        }
        if (moving) {
            // The moving things over a copy of the still ones.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, w.stillMap.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, w.sunMap.fbo);
            glBlitFramebuffer(0, 0, size, size, 0, 0, size, size, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, w.sunMap.fbo);
            w.drawCasters(false, stats_);
        } else {
            sunTexture = w.stillMap.texture;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(screenFbo));
    }

    glViewport(0, 0, fbWidth, fbHeight);
    glClearColor(w.options.clearColor.r, w.options.clearColor.g, w.options.clearColor.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const float tanHalf = std::tan(view.fieldOfView * 0.5f * kDegToRad);
    const Vec3 fog = toLinear(theme.horizon);

    // ------------------------------------------------ 2. opaque meshes
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    Mat4 bias;  // clip space to shadow-map texture space
    bias.at(0, 0) = bias.at(1, 1) = bias.at(2, 2) = 0.5f;
    bias.at(0, 3) = bias.at(1, 3) = bias.at(2, 3) = 0.5f;
    const Mat4 shadowMatrix = bias * lightViewProj;
    const float texel = 2 * radius / float(std::max(1, w.sunMap.size));
    auto lightUniforms = [&](GLuint p) {
        uniformMat(p, "uViewProj", viewProj);
        uniformMat(p, "uShadowMatrix", shadowMatrix);
        uniform1(p, "uShadowOn", shadows ? 1.0f : 0.0f);
        uniform1(p, "uShadowTexel", 1.0f / float(std::max(1, w.sunMap.size)));
        uniform1(p, "uShadowTaps", float(w.q.shadowTaps));
        uniform3(p, "uToSun", look.toSun);
        uniform3(p, "uSun", toLinear(look.sun) * look.sunStrength);
        uniform3(p, "uSkyAmbient", toLinear(look.skyAmbient) * look.ambientStrength);
        uniform3(p, "uGroundAmbient", toLinear(look.groundAmbient) * look.ambientStrength);
        uniform3(p, "uFog", fog);
        uniform1(p, "uFogDensity", fogDensity);
        uniform3(p, "uEye", view.eye);
        uniform1(p, "uExposure", theme.exposure);
        sampler(p, "uShadowMap", 0);
    };
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sunTexture);
    glUseProgram(w.litProgram);
    lightUniforms(w.litProgram);
    uniform1(w.litProgram, "uShadowNormalOffset", 1.5f * texel);
    sampler(w.litProgram, "uAlbedo", 2);
    sampler(w.litProgram, "uMaterials", 3);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D_ARRAY, w.dressing);
    glActiveTexture(GL_TEXTURE0);
    auto bindMaterial = [&](uint8_t material) {
        const MaterialTexture& m = w.materials[material];
        uniform1(w.litProgram, "uTextured", m.texture ? 1.0f : 0.0f);
        uniform1(w.litProgram, "uUvScale", m.repeats);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, m.texture);
        glActiveTexture(GL_TEXTURE0);
    };
    bindMaterial(0);
    for (auto& [key, m] : w.meshes) {
        if (m.batch[0].empty()) continue;
        if (twoSided(m.shape)) glDisable(GL_CULL_FACE);
        if (m.material) bindMaterial(m.material);
        byDistance(m.batch[0], m.depth[0], true, m.sorted);
        stats_.instances += m.gpu.draw(0, m.sorted);
        ++stats_.drawCalls;
        if (m.material) bindMaterial(0);
        if (twoSided(m.shape)) glEnable(GL_CULL_FACE);
    }

    // ------------------------------------------------ 3. the land: scenery, then terrain
    if (!w.land.empty()) {
        int draws = 0;
        glEnable(GL_CULL_FACE);
        glUseProgram(w.sceneryProgram);
        lightUniforms(w.sceneryProgram);
        uniform1(w.sceneryProgram, "uShadowNormalOffset", 1.5f * texel);
        stats_.scenery = w.land.drawScenery(eyeFrustum, view.eye, w.q.sceneryDistance, 0, draws);
        stats_.instances += stats_.scenery;
        stats_.drawCalls += draws;

        glDisable(GL_CULL_FACE);
        glUseProgram(w.terrainProgram);
        lightUniforms(w.terrainProgram);
        uniform1(w.terrainProgram, "uDetail", w.q.groundDetail ? 1.0f : 0.0f);
        uniform1(w.terrainProgram, "uGrid", theme.gridLines ? 1.0f : 0.0f);
        uniform3(w.terrainProgram, "uGridColour", toLinear(theme.accent2) * 0.9f);
        sampler(w.terrainProgram, "uNoise", 1);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, w.noise);
        glActiveTexture(GL_TEXTURE0);
        stats_.terrainChunks = w.land.drawTerrain(eyeFrustum, view.eye, w.q.terrainDetail);
        if (stats_.terrainChunks) ++stats_.drawCalls;
    }

    // ------------------------------------------------ 4. sky
    // After everything opaque, at the far plane: only the pixels nothing covers are shaded.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(w.skyProgram);
    uniform3(w.skyProgram, "uRight", view.rotation * Vec3::right() * (tanHalf * aspect));
    uniform3(w.skyProgram, "uUp", view.rotation * Vec3::up() * tanHalf);
    uniform3(w.skyProgram, "uForward", view.rotation * Vec3::forward());
    uniform3(w.skyProgram, "uZenith", toLinear(theme.zenith));
    uniform3(w.skyProgram, "uHorizon", fog);
    uniform3(w.skyProgram, "uToSun", look.toSun);
    uniform3(w.skyProgram, "uSun", toLinear(look.sun));
    uniform1(w.skyProgram, "uSunDisc", look.sunDiscSize);
    uniform1(w.skyProgram, "uGlow", w.q.bloom > 0 ? 1.0f : 0.35f);
    uniform3(w.skyProgram, "uCloud", toLinear(theme.cloud));
    uniform1(w.skyProgram, "uCloudCover", theme.cloudCover);
    uniform1(w.skyProgram, "uCloudLayers", float(w.q.cloudLayers));
    uniform1(w.skyProgram, "uNight", theme.nightSky ? 1.0f : 0.0f);
    uniform1(w.skyProgram, "uTime", float(gameTime));
    uniform1(w.skyProgram, "uExposure", 1.0f);
    sampler(w.skyProgram, "uNoise", 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, w.noise);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(w.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;

    // ------------------------------------------------ 5. water and see-through meshes, far to near
    glDepthFunc(GL_LESS);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glUseProgram(w.waterProgram);
    uniformMat(w.waterProgram, "uViewProj", viewProj);
    uniform3(w.waterProgram, "uEye", view.eye);
    uniform3(w.waterProgram, "uWater", toLinear(theme.water));
    uniform3(w.waterProgram, "uSkyTint", toLinear(theme.zenith) * 0.5f + fog * 0.5f);
    uniform3(w.waterProgram, "uFog", fog);
    uniform1(w.waterProgram, "uFogDensity", fogDensity);
    uniform3(w.waterProgram, "uToSun", look.toSun);
    uniform3(w.waterProgram, "uSun", toLinear(look.sun) * look.sunStrength);
    uniform1(w.waterProgram, "uTime", float(gameTime));
    uniform1(w.waterProgram, "uExposure", theme.exposure);
    if (w.land.drawWater()) ++stats_.drawCalls;

    glUseProgram(w.litProgram);  // its uniforms are as set above
    glBindTexture(GL_TEXTURE_2D, sunTexture);
    for (auto& [key, m] : w.meshes) {
        auto& list = m.batch[1];
        if (list.empty()) continue;
        // Closed shapes show their near side only, so a see-through car reads as one
        // shell instead of a tangle of every face behind it.
        if (twoSided(m.shape))
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        if (m.material) bindMaterial(m.material);
        byDistance(list, m.depth[1], false, m.sorted);
        stats_.instances += m.gpu.draw(1, m.sorted);
        ++stats_.drawCalls;
        if (m.material) bindMaterial(0);
    }
    glDisable(GL_CULL_FACE);

    // ------------------------------------------------ 6. particles
    stats_.particles = w.particles.draw(viewProj, view.rotation, look, engine.sky);
    if (stats_.particles > 0) ++stats_.drawCalls;

    // ------------------------------------------------ 7. screen effects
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
