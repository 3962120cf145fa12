#include "backends/gl/world_renderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "backends/gl/car_effects.hpp"
#include "backends/gl/frustum.hpp"
#include "backends/gl/land_layer.hpp"
#include "backends/gl/look_models.hpp"
#include "backends/gl/mesh_batches.hpp"
#include "backends/gl/particles.hpp"
#include "backends/gl/scaled_target.hpp"
#include "backends/gl/sun_shadow.hpp"
#include "backends/gl/world_passes.hpp"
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

}  // namespace

struct WorldRenderer::Impl {
    RendererOptions options;
    // The player's look for this frame (the engine's presentation).
    bool safeColours = false, reducedMotion = false;
    Quality quality = Quality::Medium;
    QualitySettings q;
    WorldPrograms programs;
    SunShadow shadow;
    MeshBatches meshes;
    MaterialTable materials;
    ParticleBatch particles;
    ViewSelector views;
    LandLayer land;
    uint64_t landKey = 0;
    const Object* net = nullptr;  // this frame's level net
    std::unordered_map<const Object*, std::pair<uint64_t, int>> motion;  // stamp, frame it last moved
    int frame = 0;

    ScaledTarget scaled;

    int shadowMapSize() const { return options.shadowMapSize >= 0 ? options.shadowMapSize : q.shadowMapSize; }
    float renderScale() const { return std::clamp(options.renderScale > 0 ? options.renderScale : q.renderScale, 0.25f, 1.0f); }

    // Walks the scene tree once, keeping world transforms as it goes (the same composition
    // as Object::position / rotation / lossyScale), sorts every visible Visual into its
    // mesh's opaque or see-through batch, and finds the level's net.
    void collect(const Engine& engine, const Frustum& eyeFrustum, const Frustum& lightFrustum, Vec3 eye) {
        meshes.clearFrame();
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
        MeshEntry& plane = meshes.meshFor(int(Shape::Plane), {1, 1, 1});
        for (const SkidMark& m : effects.skidMarks()) {
            const Vec3 d = m.to - m.from;
            const float length = d.length();
            if (length < 1e-3f) continue;
            const Vec3 centre = (m.from + m.to) * 0.5f;
            if (!eyeFrustum.sphereVisible(centre, length)) continue;
            const float fade = 1 - m.age / CarEffects::kSkidSeconds;
            const Quat rot = Quat::lookRotation(d / length, Vec3::up());
            plane.add(MeshEntry::SeeThrough,
                      Instance::of(centre, rot, {0.24f, 1, length + 0.05f}, {0.04f, 0.04f, 0.045f, 0.55f * fade}),
                      (centre - eye).lengthSquared());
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
                    MeshEntry& mesh = meshes.meshFor(p.mesh, p.size);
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
        addInstance(o, meshes.meshFor(v), pos, rot, sc::scale(scale, v.size), v.color, surface, eyeFrustum, lightFrustum, eye);
    }

    void addInstance(const Object& o, MeshEntry& mesh, Vec3 pos, Quat rot, Vec3 s, Color color, const float (&surface)[4],
                     const Frustum& eyeFrustum, const Frustum& lightFrustum, Vec3 eye, bool mayCast = true) {
        if (mesh.shape == Shape::Torus) s.y = s.y / std::max(mesh.torusThickness, 1e-3f);
        const float radius = 0.5f * s.length() + 0.01f;
        const bool seen = eyeFrustum.sphereVisible(pos, radius);
        const bool opaque = color.a >= 0.999f;
        const bool casts = mayCast && opaque && shadow.available() && lightFrustum.sphereVisible(pos, radius);
        if (!seen && !casts) return;
        Instance in = Instance::of(pos, rot, s, safeColours ? colourSafe(color) : color);
        std::copy(std::begin(surface), std::end(surface), in.surface);
        if (casts) meshes.addCaster(mesh, in, still(o));
        if (!seen) return;
        mesh.add(opaque ? MeshEntry::Opaque : MeshEntry::SeeThrough, in, (pos - eye).lengthSquared());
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
    float modelTime = 0, frameDelta = 0;
    bool headlights = false;

    // Whether an object has not moved for a while; one first seen counts as still.
    bool still(const Object& o) {
        const uint64_t stamp = o.transformStamp();
        auto [it, fresh] = motion.try_emplace(&o, stamp, frame - kStillFrames - 1);
        if (!fresh && it->second.first != stamp) it->second = {stamp, frame};
        return frame - it->second.second > kStillFrames;
    }

    // This frame's instances and casters, particles and the cars' effects, from the scene.
    void gather(const Engine& engine, const WorldFrame& f, const Frustum& eyeFrustum, const Frustum& lightFrustum,
                float gameDelta) {
        particles.beginFrame();
        modelTime = f.time;
        frameDelta = gameDelta;
        headlights = f.look().sunStrength < 0.8f || f.theme->nightSky || engine.sky.name == "Dusk";
        collect(engine, eyeFrustum, lightFrustum, f.view.eye);
        particles.update(gameDelta);
        effects.setStreaks(!reducedMotion);
        effects.update(gameDelta, particles.field(), f.view.eye, f.view.rotation * Vec3::forward());
        addSkidMarks(eyeFrustum, f.view.eye);
    }

    // The sun's map for this frame: the still casters and the land's scenery when their map
    // is out of date, the moving casters over it. Returns the texture to sample.
    GLuint drawShadowMap(const SunBox& sun, const Frustum& lightFrustum, GLuint screenFbo, RenderStats& stats) {
        const StillCasters still{meshes.stillCasterSet(), landKey};
        const auto drawStill = [&] {
            meshes.drawCasters(true, stats);
            int draws = 0;
            stats.shadowInstances += land.drawScenery(lightFrustum, sun.centre, sun.radius * 2, 1, draws);
            stats.drawCalls += draws;
        };
        const auto drawMoving = [&] { meshes.drawCasters(false, stats); };
        return shadow.render(sun, programs.depth, still, meshes.anyMovingCaster(), drawStill, drawMoving, screenFbo,
                             stats.shadowRedrawn);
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
        land.upload(buildLand(readSite(engine), theme, landFor(q, options.sceneryShare)), theme);
    }

};

WorldRenderer::WorldRenderer(RendererOptions options) : impl_(std::make_unique<Impl>()) {
    Impl& w = *impl_;
    w.options = options;
    w.quality = options.quality;
    w.q = settingsFor(w.quality);
    w.programs.make();
    w.shadow.make(w.shadowMapSize());
    w.particles.init();
    w.particles.field().setScale(w.q.particleShare);
    for (Shape s : {Shape::Box, Shape::Sphere, Shape::Capsule, Shape::Cylinder, Shape::Plane, Shape::Ramp, Shape::Wedge})
        w.meshes.meshFor(int(s), {1, 1, 1});
}

WorldRenderer::~WorldRenderer() {
    Impl& w = *impl_;
    w.meshes.release();
    w.land.release();
    w.particles.release();
    w.shadow.release();
    w.scaled.release();
    w.programs.release();
}

void WorldRenderer::setQuality(Quality quality) {
    Impl& w = *impl_;
    if (quality == w.quality) return;
    const int before = w.shadowMapSize();
    w.quality = quality;
    w.q = settingsFor(quality);
    w.particles.field().setScale(w.q.particleShare);
    if (w.shadowMapSize() != before) w.shadow.make(w.shadowMapSize());
    w.landKey = ~uint64_t(0);  // built again with the preset's scenery
}

Quality WorldRenderer::quality() const { return impl_->quality; }
const QualitySettings& WorldRenderer::settings() const { return impl_->q; }
void WorldRenderer::finish() { glFinish(); }

void WorldRenderer::setMaterialTexture(uint8_t material, unsigned texture, float repeatsPerMetre) {
    if (material == 0) return;
    impl_->materials.set(material, texture, repeatsPerMetre);
}

void WorldRenderer::skipIntro() { impl_->views.skipSequence(); }

void WorldRenderer::skipOpening(const Engine& engine) {
    // A rig that came alive long ago has shown all its shots.
    impl_->views.observe(engine, -1e9);
}

void WorldRenderer::observe(const Engine& engine) {
    // Uses the unscaled clock, the same as draw(), so pausing or slowing the game does not stretch
    // the opening shots.
    impl_->views.observe(engine, const_cast<Engine&>(engine).time().unscaledTime());
}

ViewPoint WorldRenderer::shotToDraw(const Engine& engine, double gameTime) {
    Impl& w = *impl_;
    ViewPoint view = w.views.select(engine, const_cast<Engine&>(engine).time().unscaledTime());
    if (holdView_ && w.haveSteadyView) view = w.steadyView;
    if (viewOverride_)
        if (std::optional<ViewPoint> own = viewOverride_(view)) view = *own;
    lastView_ = view;
    // A hard landing shakes the camera a little for a moment, on the game's clock.
    if (cameraShake_ && !w.reducedMotion && w.effects.shake() > 0) {
        const float t = float(gameTime), a = 0.22f * w.effects.shake();
        view.eye += view.rotation * Vec3{a * std::sin(t * 47), a * std::sin(t * 59 + 1), 0};
    }
    return view;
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
    const ViewPoint view = shotToDraw(engine, gameTime);
    const bool timed = e.scenes().activeName() == "GamePlay";
    const Theme& theme = themeFor(engine.sky, timed);
    WorldFrame f = frameFor(view, theme, w.q, fbWidth, fbHeight, gameTime);
    f.sun = sunBoxAround(view.focus, theme.look.toSun, w.options.shadowRadius);
    f.shadows = w.shadow.available() && theme.look.sunStrength > 0.05f;
    f.shadowTexels = w.shadow.size();
    const Frustum eyeFrustum(f.viewProj);
    const Frustum lightFrustum(f.shadows ? f.sun.viewProj : Mat4::ortho(1e-3f, 1e-3f, 1e6f, 1e6f + 1));

    w.gather(engine, f, eyeFrustum, lightFrustum, gameDelta);
    if (!holdView_ && w.overRoad(view.focus)) {
        w.steadyView = view;
        w.haveSteadyView = true;
    }
    w.ensureLand(engine, theme);

    GLint screenFbo = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &screenFbo);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    f.shadowTexture = f.shadows ? w.drawShadowMap(f.sun, lightFrustum, GLuint(screenFbo), stats_) : w.shadow.texture();

    const float scale = w.renderScale();
    int drawWidth = fbWidth, drawHeight = fbHeight;
    if (scale < 0.999f) {
        drawWidth = std::max(1, int(std::lround(float(fbWidth) * scale)));
        drawHeight = std::max(1, int(std::lround(float(fbHeight) * scale)));
    }
    const bool scaled = (drawWidth != fbWidth || drawHeight != fbHeight) && w.scaled.bind(drawWidth, drawHeight);
    if (!scaled) drawWidth = fbWidth, drawHeight = fbHeight;
    glViewport(0, 0, drawWidth, drawHeight);
    glClearColor(w.options.clearColor.r, w.options.clearColor.g, w.options.clearColor.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    // Opaque first, near to far, so the depth test spares the shading of what is hidden;
    // the sky then fills only what nothing covers; what blends goes last, far to near.
    useLitProgram(w.programs, f);
    w.meshes.drawOpaque(w.programs.lit, w.materials, stats_);
    drawLand(w.programs, f, w.land, stats_);
    drawSky(w.programs, f, stats_);
    drawWater(w.programs, f, w.land, stats_);
    glUseProgram(w.programs.lit);  // its uniforms are as the opaque pass left them
    glBindTexture(GL_TEXTURE_2D, f.shadowTexture);
    w.meshes.drawSeeThrough(w.programs.lit, w.materials, stats_);
    stats_.particles = w.particles.draw(f.viewProj, view.rotation, theme.look, engine.sky);
    if (stats_.particles > 0) ++stats_.drawCalls;
    drawVignette(w.programs, f, vignette_, stats_);
    if (scaled) w.scaled.present(GLuint(screenFbo), fbWidth, fbHeight);

    glBindVertexArray(0);
    glUseProgram(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace sc::gl
