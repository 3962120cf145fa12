/*
 * Plays the engine's sounds and the cars' engine and skid loops on OpenAL sources. Requests from
 * audio sources and hits on cars start voices at once; afterFrame then finds cars and listeners,
 * ends finished voices, applies volume and loop changes, moves the car loops and lastly advances
 * the device. Decoded clips are shared as buffers by name, while voices and cars take their
 * sources from one free list. During a hold, starts wait in a queue, so a source that is stopped
 * or given back must leave that queue too. Without a device the object still registers with the
 * engine but makes no sound.
 */
#include "backends/audio/openal_audio.hpp"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "backends/audio/al_device.hpp"
#include "backends/audio/impact_ear.hpp"
#include "backends/audio/sound_file.hpp"
#include "platform/log.hpp"
#include "platform/vehicle.hpp"

namespace sc::audio {
namespace {

constexpr const char* kSkidClip = "sfx/skid";
constexpr const char* kImpactClip = "sfx/impact";
constexpr double kCarScanSeconds = 2.0;  // cars and listeners made inside a scene are found this often
constexpr float kCarReferenceDistance = 6;  // m at which a car is heard at its own gain
constexpr float kCarMaxDistance = 120;
constexpr float kLandingSpeed = 7;  // m/s into the road before a landing is heard as a hit
constexpr float kLevelsTimeConstant = 0.06f;  // s; revs and skid follow the car this smoothly

// The game's world is left-handed (x right, y up, z forward); OpenAL's is right-handed.
void alVector(ALenum param, Vec3 v, ALuint source) { alSource3f(source, param, v.x, v.y, -v.z); }

// Moves by a share of the gap that depends on elapsed time, so the result does not depend on frame
// rate: one 0.06 s step closes about 63% of the gap, and two 0.03 s steps close the same. Negative
// time counts as zero and leaves the value alone.
float follow(float current, float target, float seconds) {
    float k = 1 - std::exp(-std::max(seconds, 0.0f) / kLevelsTimeConstant);
    return current + (target - current) * k;
}

}  // namespace

// One sound from an audio source or one impact; car loops live in CarVoices instead. A finished
// voice is only marked done and gives up its source; updateSources drops the entry later. An
// impact has no owner, and ownerPath is a copy so that voices() can still name an owner that is
// gone.
struct OpenAlAudio::Voice {
    ALuint source = 0;
    std::string clip;
    Ref<AudioSource> owner;
    std::string ownerPath;
    bool oneShot = false;
    float volumeScale = 1;
    // Last values sent to OpenAL, kept so that updateSources sends only changes and voices() can
    // report them.
    float gain = 0;
    float pitch = 1;
    bool looping = false;
    bool done = false;
};

// The two loops of one car. The sources stay with the car while it is inactive; `sounding` tells
// whether the loops have been started. The levels are the smoothed ones, before the Effects group
// level is applied.
struct OpenAlAudio::CarVoices {
    Ref<Object> car;
    std::string path;
    EngineCharacter character;
    CarSoundLevels levels;
    ALuint engine = 0, skid = 0;
    bool sounding = false;
    Ref<ImpactEar> ear;
};

// Projects the relative velocity on the contact normal, so a long scrape along a wall counts for
// little and a square hit for its full speed.
void ImpactEar::onCollisionEnter(const Collision& c) {
    if (!audio) return;
    float closing = std::fabs(c.relativeVelocity.x * c.normal.x + c.relativeVelocity.y * c.normal.y +
                              c.relativeVelocity.z * c.normal.z);
    // The road only counts when the car comes down on it hard.
    if (c.object && c.object->compareTag("ground")) closing -= kLandingSpeed;
    // Against an object without the ground tag, 8 m/s gives (8 - 2) / (14 - 2) = 0.5 and is passed
    // on; 2 m/s or less gives 0 and takes no source.
    if (impactGain(closing) > 0) audio->impact(object(), closing);
}

OpenAlAudio::OpenAlAudio(Engine& engine, std::filesystem::path soundsDir, Device device)
    : engine_(engine), soundsDir_(std::move(soundsDir)) {
    // Device::None leaves device_ null just as a failed open does, so one null check covers both
    // from here on.
    if (device != Device::None)
        device_ = AlDevice::open(device == Device::Loopback ? AlDevice::Choice::Loopback
                                                            : AlDevice::Choice::DefaultThenLoopback,
                                 engine_.log());
    if (device_) {
        // With a rolloff of 1 and the car distances above, a sound at 12 m plays at 6 / (6 + 6) =
        // 0.5 of its gain. Nearer than 6 m it gets no louder, and beyond 120 m it stays at 0.05
        // instead of fading out.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        alDopplerFactor(0);
        // Decoding a long clip in the middle of a frame would stall it: read them all now.
        std::error_code ec;
        // A missing folder sets `ec`, and the loop then does not run.
        for (auto it = std::filesystem::recursive_directory_iterator(soundsDir_, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            const std::filesystem::path& f = it->path();
            if (!it->is_regular_file() || (f.extension() != ".ogg" && f.extension() != ".wav")) continue;
            // A clip's name is its path below the sounds folder without the extension:
            // engine/big.ogg becomes "engine/big", the form the car code asks for.
            std::filesystem::path rel = std::filesystem::relative(f, soundsDir_, ec);
            if (!ec) loadClip(rel.replace_extension().generic_string());
        }
    }
    engine_.audio().setOutput(this);
    engine_.addSystem(this);
}

OpenAlAudio::~OpenAlAudio() {
    // Unregister first, so the engine does not call into an object that is being taken apart. The
    // output is cleared only if it is still this one, since another may have replaced it.
    engine_.removeSystem(this);
    if (engine_.audio().output() == this) engine_.audio().setOutput(nullptr);
    // The ears belong to the cars and may outlive this object; a null pointer makes them ignore
    // later hits. This must happen with or without a device.
    for (auto& c : cars_)
        if (ImpactEar* ear = c->ear.get()) ear->audio = nullptr;
    if (!device_) return;
    makeCurrent();
    // A live source is held in just one place: the free list, a voice or a car. Gathering all
    // three reaches each one once.
    std::vector<ALuint> sources = freeSources_;
    for (auto& v : voices_) sources.push_back(v->source);
    for (auto& c : cars_) sources.insert(sources.end(), {c->engine, c->skid});
    // Sources go before buffers, because OpenAL refuses to delete a buffer that is still attached
    // to a source.
    for (ALuint s : sources)
        if (s) {
            alSourceStop(s);
            alDeleteSources(1, &s);
        }
    for (auto& [name, clip] : clips_)
        if (clip.buffer) alDeleteBuffers(1, &clip.buffer);
    // Last, since the deletions above need the context.
    device_.reset();
}

bool OpenAlAudio::hasDevice() const { return device_ != nullptr; }
std::string OpenAlAudio::deviceName() const { return device_ ? device_->name : std::string(); }

// OpenAL calls act on whichever context is current, so methods that make them call this first in
// case another one was selected meanwhile.
void OpenAlAudio::makeCurrent() const {
    if (device_ && alcGetCurrentContext() != device_->context) alcMakeContextCurrent(device_->context);
}

// ---------------------------------------------------------------- clips

bool OpenAlAudio::loadClip(const std::string& name) { return bufferFor(name) != 0; }

// Only looks the clip up and does not load it: 0 for a clip not yet requested or one that failed.
double OpenAlAudio::clipSeconds(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? 0 : it->second.seconds;
}

unsigned OpenAlAudio::bufferFor(const std::string& name) {
    Clip& clip = clips_[name];
    if (clip.tried || !device_) return clip.buffer;
    // Set before the attempt, so a clip that fails is neither read nor warned about again; later
    // calls just return 0.
    clip.tried = true;
    std::filesystem::path file = clipFile(soundsDir_, name);
    if (file.empty()) {
        engine_.log().warning("sound: no file for clip '" + name + "' in " + soundsDir_.string() + "; it stays silent");
        return 0;
    }
    try {
        Pcm pcm = readSoundFile(file);
        makeCurrent();
        ALuint buffer = 0;
        // Clears any older error, so the check below sees only what these calls caused. takeSource
        // does the same.
        alGetError();
        alGenBuffers(1, &buffer);
        // OpenAL places only mono buffers in space; a stereo engine, skid or impact clip would
        // ignore the car's position.
        alBufferData(buffer, pcm.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.samples.data(),
                     static_cast<ALsizei>(pcm.samples.size() * sizeof(int16_t)), pcm.sampleRate);
        if (alGetError() != AL_NO_ERROR) {
            if (buffer) alDeleteBuffers(1, &buffer);
            engine_.log().warning("sound: OpenAL refused the clip '" + name + "'; it stays silent");
            return 0;
        }
        clip.buffer = buffer;
        clip.seconds = pcm.seconds();
    } catch (const std::exception& e) {
        engine_.log().warning(std::string("sound: ") + e.what() + "; the clip '" + name + "' stays silent");
    }
    return clip.buffer;
}

// ---------------------------------------------------------------- voices

unsigned OpenAlAudio::takeSource() {
    if (!freeSources_.empty()) {
        ALuint s = freeSources_.back();
        freeSources_.pop_back();
        return s;
    }
    ALuint s = 0;
    alGetError();
    alGenSources(1, &s);
    return alGetError() == AL_NO_ERROR ? s : 0;  // out of sources: this one stays silent
}

void OpenAlAudio::playOrHold(unsigned source) {
    if (held_)
        heldSources_.push_back(source);
    else
        alSourcePlay(source);
}

// A source left in the queue after being stopped or reused would start at the end of the hold,
// perhaps with another sound.
void OpenAlAudio::forgetHeld(unsigned source) { std::erase(heldSources_, source); }

void OpenAlAudio::setHeld(bool held) {
    if (held == held_) return;
    held_ = held;
    // The flag is recorded even without a device.
    if (!device_) return;
    makeCurrent();
    if (held) {
        auto pauseIfPlaying = [this](ALuint s) {
            ALint state = AL_STOPPED;
            alGetSourcei(s, AL_SOURCE_STATE, &state);
            // Only sources that are really playing are noted, so the end of the hold does not
            // restart sounds that had already finished.
            if (state != AL_PLAYING) return;
            alSourcePause(s);
            heldSources_.push_back(s);
        };
        for (const auto& v : voices_)
            if (!v->done && v->source) pauseIfPlaying(v->source);
        for (const auto& c : cars_)
            for (ALuint s : {c->engine, c->skid})
                if (s) pauseIfPlaying(s);
        return;
    }
    // The same call fits both kinds in the queue: a paused source goes on where it stopped, and
    // one queued during the hold starts from its beginning.
    for (unsigned s : heldSources_) alSourcePlay(s);
    heldSources_.clear();
}

// Leaves the entry in voices_, so callers can free voices while looping over the list. The source
// is stopped before its buffer is detached, because OpenAL rejects a buffer change on a playing or
// paused source.
void OpenAlAudio::freeVoice(Voice& v) {
    v.done = true;
    if (!v.source) return;
    forgetHeld(v.source);
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    freeSources_.push_back(v.source);
    v.source = 0;
}

// Starts from the beginning at plain volume: position zero relative to the listener, with no
// rolloff. Everything is set anew because a reused source may still carry a car's position, pitch
// or looping.
void OpenAlAudio::playVoice(Voice& v, unsigned buffer, bool loop, float gain, float pitch) {
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(v.source, AL_POSITION, 0, 0, 0);
    alSourcei(v.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(v.source, AL_GAIN, gain);
    alSourcef(v.source, AL_PITCH, pitch);
    alSourcef(v.source, AL_ROLLOFF_FACTOR, 0);
    // Taken out before being queued again, so a source restarted during a hold is listed once.
    forgetHeld(v.source);
    playOrHold(v.source);
    v.looping = loop;
    v.gain = gain;
    v.pitch = pitch;
}

void OpenAlAudio::started(AudioSource& source, const ClipRef& clip, bool oneShot, float volumeScale) {
    if (!device_ || !clip) return;
    makeCurrent();
    unsigned buffer = bufferFor(clip->name);
    if (!buffer) return;
    Voice* v = nullptr;
    // Playing a source again restarts its one ordinary voice, while each one-shot gets a voice of
    // its own and may overlap others.
    if (!oneShot)
        for (auto& existing : voices_)
            if (!existing->done && !existing->oneShot && existing->owner.get() == &source) v = existing.get();
    if (!v) {
        ALuint s = takeSource();
        if (!s) return;
        voices_.push_back(std::make_unique<Voice>());
        v = voices_.back().get();
        v->source = s;
        v->owner.reset(&source);
        v->ownerPath = source.object().path();
        v->oneShot = oneShot;
    }
    v->clip = clip->name;
    v->volumeScale = volumeScale;
    // Volume 0.5, scale 0.8 and group level 0.5 give 0.2; a negative volume counts as 0.
    // updateSources must use the same formula, or the gain would jump on the next frame.
    float gain = source.mute ? 0 : std::max(source.volume, 0.0f) * volumeScale * engine_.audio().groupLevel(source.group);
    playVoice(*v, buffer, !oneShot && source.loop, gain, 1);
}

void OpenAlAudio::stopped(AudioSource& source) {
    if (!device_) return;
    makeCurrent();
    // One-shots are left to play out.
    for (auto& v : voices_)
        if (!v->done && !v->oneShot && v->owner.get() == &source) freeVoice(*v);
}

void OpenAlAudio::updateSources() {
    for (auto& v : voices_) {
        if (v->done) continue;
        ALint state = AL_STOPPED;
        alGetSourcei(v->source, AL_SOURCE_STATE, &state);
        AudioSource* owner = v->owner.get();
        // The end of a clip is found by asking OpenAL. A voice paused by setHeld reports
        // AL_PAUSED, so it is kept. A looping voice would not stop by itself, hence the check for
        // a vanished owner.
        if (state == AL_STOPPED || (!v->oneShot && !owner)) {
            freeVoice(*v);
            continue;
        }
        if (!owner) continue;  // a one-shot outliving its source plays out as it started
        float gain =
            owner->mute ? 0 : std::max(owner->volume, 0.0f) * v->volumeScale * engine_.audio().groupLevel(owner->group);
        if (gain != v->gain) alSourcef(v->source, AL_GAIN, v->gain = gain);
        bool loop = !v->oneShot && owner->loop;
        if (loop != v->looping) alSourcei(v->source, AL_LOOPING, (v->looping = loop) ? AL_TRUE : AL_FALSE);
    }
    std::erase_if(voices_, [](const std::unique_ptr<Voice>& v) { return v->done; });
}

// ---------------------------------------------------------------- listener

void OpenAlAudio::updateListener() {
    alListenerf(AL_GAIN, engine_.audio().listenerGain());
    // The first active listener wins.
    for (const Ref<AudioListener>& ref : listeners_) {
        AudioListener* l = ref.get();
        if (!l || !l->isActiveAndEnabled()) continue;
        const Object& o = l->object();
        Vec3 p = o.position(), f = o.forward(), u = o.up();
        alListener3f(AL_POSITION, p.x, p.y, -p.z);
        // OpenAL wants the forward vector, then the up vector; both have z negated like the
        // positions, or left and right would not match the world.
        const ALfloat orientation[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
        alListenerfv(AL_ORIENTATION, orientation);
        return;
    }
    // No listener this frame (a finish shot switches it off): the last pose stands.
}

float OpenAlAudio::listenerGain() const {
    if (!device_) return engine_.audio().listenerGain();
    // Reads back what OpenAL was last given, which can trail the engine's value until the next
    // afterFrame.
    makeCurrent();
    ALfloat g = 0;
    alGetListenerf(AL_GAIN, &g);
    return g;
}

// ---------------------------------------------------------------- cars

void OpenAlAudio::findCars() {
    std::vector<Object*> roots = engine_.roots();
    double now = engine_.time().unscaledTime();
    // A full search runs when the list of root objects changes or two seconds have passed.
    // Unscaled time keeps it going while game time is slowed or stopped. The stored roots are only
    // compared, not followed.
    if (roots == lastRoots_ && now - lastCarScan_ < kCarScanSeconds) return;
    lastRoots_ = std::move(roots);
    lastCarScan_ = now;
    listeners_.clear();
    for (AudioListener* l : engine_.findAll<AudioListener>(true)) listeners_.emplace_back(l);
    for (CarEngineSound* sound : engine_.findAll<CarEngineSound>(true)) {
        Object& car = sound->object();
        bool known = std::any_of(cars_.begin(), cars_.end(), [&car](const auto& c) { return c->car.get() == &car; });
        if (known) continue;
        auto voices = std::make_unique<CarVoices>();
        voices->car.reset(&car);
        voices->path = car.path();
        // Worked out once, when the car is found; later changes to its tuning do not alter the
        // character.
        if (const auto* cc = car.get<CarController>()) voices->character = engineCharacter(cc->tuning());
        // An ear already on the car is reused, since a second one would report each hit twice.
        ImpactEar* ear = car.get<ImpactEar>();
        if (!ear) ear = &car.add<ImpactEar>();
        ear->audio = this;
        voices->ear.reset(ear);
        cars_.push_back(std::move(voices));
    }
}

void OpenAlAudio::updateCars(float realSeconds) {
    for (auto& c : cars_) {
        Object* car = c->car.get();
        // An inactive car falls silent but keeps its sources and its entry. When it returns, its
        // loops start afresh at the levels of that moment.
        if (!car || !car->activeInHierarchy()) {
            if (c->sounding) {
                forgetHeld(c->engine);
                forgetHeld(c->skid);
                alSourceStop(c->engine);
                alSourceStop(c->skid);
                c->sounding = false;
            }
            continue;
        }
        // Sources are taken once the car is first seen active, so cars that stay inactive use
        // none.
        if (!c->engine) {
            c->engine = takeSource();
            c->skid = takeSource();
            for (ALuint s : {c->engine, c->skid}) {
                if (!s) continue;
                alSourcei(s, AL_LOOPING, AL_TRUE);
                alSourcef(s, AL_REFERENCE_DISTANCE, kCarReferenceDistance);
                alSourcef(s, AL_MAX_DISTANCE, kCarMaxDistance);
                alSourcef(s, AL_GAIN, 0);
            }
            // A clip that cannot be loaded gives buffer 0, which OpenAL reads as no buffer, so
            // that loop stays silent.
            if (c->engine) alSourcei(c->engine, AL_BUFFER, static_cast<ALint>(bufferFor(c->character.clip)));
            if (c->skid) alSourcei(c->skid, AL_BUFFER, static_cast<ALint>(bufferFor(kSkidClip)));
        }
        CarSoundLevels target = carSoundLevels(c->character, readCarState(*car));
        if (!c->sounding) {
            // The first frame takes the target as it is; smoothing from the default levels would
            // be heard as a glide.
            c->levels = target;
        } else {
            c->levels.enginePitch = follow(c->levels.enginePitch, target.enginePitch, realSeconds);
            c->levels.engineGain = follow(c->levels.engineGain, target.engineGain, realSeconds);
            c->levels.skidGain = follow(c->levels.skidGain, target.skidGain, realSeconds);
            c->levels.skidPitch = follow(c->levels.skidPitch, target.skidPitch, realSeconds);
        }
        Vec3 p = car->position();
        for (ALuint s : {c->engine, c->skid})
            if (s) alVector(AL_POSITION, p, s);
        if (c->engine) {
            alSourcef(c->engine, AL_PITCH, c->levels.enginePitch);
            // The group level is applied after smoothing, so a change of the Effects volume is
            // heard at once.
            alSourcef(c->engine, AL_GAIN, c->levels.engineGain * engine_.audio().groupLevel(SoundGroup::Effects));
        }
        if (c->skid) {
            alSourcef(c->skid, AL_PITCH, c->levels.skidPitch);
            alSourcef(c->skid, AL_GAIN, c->levels.skidGain * engine_.audio().groupLevel(SoundGroup::Effects));
        }
        // Started only after position, pitch and gain are set, so the first moment is not heard
        // with old values.
        if (!c->sounding) {
            for (ALuint s : {c->engine, c->skid})
                if (s) playOrHold(s);
            c->sounding = true;
        }
    }
    // Drops cars whose object is gone. The test runs once for each entry, so each source returns
    // to the free list once.
    std::erase_if(cars_, [this](const std::unique_ptr<CarVoices>& c) {
        if (c->car) return false;
        for (ALuint s : {c->engine, c->skid})
            if (s) {
                forgetHeld(s);
                alSourceStop(s);
                alSourcei(s, AL_BUFFER, 0);
                freeSources_.push_back(s);
            }
        return true;
    });
}

void OpenAlAudio::impact(Object& car, float closingSpeed) {
    if (!device_) return;
    makeCurrent();
    unsigned buffer = bufferFor(kImpactClip);
    // The buffer is checked first, so no source is taken for a clip that cannot play.
    ALuint s = buffer ? takeSource() : 0;
    if (!s) return;
    auto v = std::make_unique<Voice>();
    v->source = s;
    v->clip = kImpactClip;
    v->ownerPath = car.path();
    v->oneShot = true;
    // Even the lightest hit passed on starts near 0.4: 8 m/s gives 0.4 + 0.6 * 0.5 = 0.7 before
    // the group level.
    float gain = (0.4f + 0.6f * impactGain(closingSpeed)) * engine_.audio().groupLevel(SoundGroup::Effects);
    // Each hit a slightly different pitch, without drawing on the game's random source.
    float spread = std::fmod(static_cast<float>(++impacts_) * 0.618034f, 1.0f);
    playVoice(*v, buffer, false, gain, 0.9f + 0.2f * spread);
    // Heard where the car is, like its engine.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
    // These must follow playVoice, which sets no rolloff and a position relative to the listener.
    // The place is set once, so the sound stays where the hit happened.
    alSourcef(s, AL_ROLLOFF_FACTOR, 1);
    alSourcef(s, AL_REFERENCE_DISTANCE, kCarReferenceDistance);
    alVector(AL_POSITION, car.position(), s);
    voices_.push_back(std::move(v));
}

// Empty until the car's loops have started, whereas carCharacter answers as soon as the car is
// found.
std::optional<CarSoundLevels> OpenAlAudio::carLevels(const Object& car) const {
    for (const auto& c : cars_)
        if (c->car.get() == &car && c->sounding) return c->levels;
    return std::nullopt;
}

std::optional<EngineCharacter> OpenAlAudio::carCharacter(const Object& car) const {
    for (const auto& c : cars_)
        if (c->car.get() == &car) return c->character;
    return std::nullopt;
}

// ---------------------------------------------------------------- frame

void OpenAlAudio::afterFrame() {
    if (!device_) return;
    makeCurrent();
    float realSeconds = engine_.time().unscaledDeltaTime();
    // Cars and listeners are found before they are used, and the device advances last, so a
    // loopback device mixes this frame's settings.
    findCars();
    updateListener();
    updateSources();
    updateCars(realSeconds);
    device_->advance(realSeconds);
}

std::vector<OpenAlAudio::VoiceInfo> OpenAlAudio::voices() const {
    std::vector<VoiceInfo> out;
    if (!device_) return out;
    makeCurrent();
    for (const auto& v : voices_) {
        if (v->done) continue;
        ALint state = AL_STOPPED;
        alGetSourcei(v->source, AL_SOURCE_STATE, &state);
        // Car loops are not listed. A voice waiting out a hold is listed with its playing flag
        // false.
        out.push_back({v->clip, v->ownerPath, v->oneShot, v->looping, state == AL_PLAYING, v->gain, v->pitch});
    }
    return out;
}

// The engine must outlive the returned object, whose destructor unregisters from it; destroying
// the object ends all its sounds.
std::unique_ptr<OpenAlAudio> installOpenAlAudio(Engine& engine, const std::filesystem::path& contentDir) {
    return std::make_unique<OpenAlAudio>(engine, contentDir / "sounds");
}

}  // namespace sc::audio
