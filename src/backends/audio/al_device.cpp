/*
 * Opens an OpenAL device and makes its context current, falling back to the loopback device when
 * the default one is unusable or not wanted. A null result means the game runs without sound. On
 * loopback no hardware pulls samples, so advance() must be called with the elapsed time to keep
 * the mixer moving.
 */
#include "backends/audio/al_device.hpp"

#include <AL/al.h>
#include <AL/alext.h>

#include <cmath>

#include "platform/log.hpp"

namespace sc::audio {
namespace {

constexpr int kLoopbackRate = 22050;

// Takes ownership, so returning null on failure also destroys the device object, and its
// destructor closes whatever was opened.
std::unique_ptr<AlDevice> finish(std::unique_ptr<AlDevice> d, const ALCint* attributes, Log& log) {
    d->context = alcCreateContext(d->device, attributes);
    if (!d->context || alcMakeContextCurrent(d->context) != ALC_TRUE) {
        log.warning("sound: OpenAL device '" + d->name + "' opened but no context could be made");
        return nullptr;
    }
    return d;
}

}  // namespace

std::unique_ptr<AlDevice> AlDevice::open(Choice choice, Log& log) {
    if (choice == Choice::DefaultThenLoopback) {
        if (ALCdevice* dev = alcOpenDevice(nullptr)) {
            std::unique_ptr<AlDevice> d(new AlDevice);
            d->device = dev;
            const ALCchar* n = alcGetString(dev, ALC_DEVICE_SPECIFIER);
            d->name = n ? n : "OpenAL";
            // If no context could be made, control falls through to the loopback attempt.
            if (auto ok = finish(std::move(d), nullptr, log)) return ok;
        }
    }
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_TRUE) {
        auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        auto render = reinterpret_cast<RenderFn>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (openLoopback && render) {
            if (ALCdevice* dev = openLoopback(nullptr)) {
                std::unique_ptr<AlDevice> d(new AlDevice);
                d->device = dev;
                d->loopback = true;
                d->render_ = render;
                d->name = "loopback";
                const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                             ALC_FREQUENCY, kLoopbackRate, 0};
                if (auto ok = finish(std::move(d), attributes, log)) {
                    if (choice == Choice::DefaultThenLoopback)
                        log.info("sound: no sound device; playing into OpenAL's loopback device (silence)");
                    return ok;
                }
            }
        }
    }
    log.info("sound: no sound device; the game runs silently");
    return nullptr;
}

AlDevice::~AlDevice() {
    if (context) {
        // A context must not be current when it is destroyed, and the device can only be closed
        // after its contexts are gone.
        if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
}

void AlDevice::advance(float seconds) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // times.
    if (!loopback || !render_ || !(seconds > 0)) return;
    pendingFrames_ += static_cast<double>(seconds) * kLoopbackRate;
    auto frames = static_cast<ALCsizei>(std::floor(pendingFrames_));
    if (frames <= 0) return;
    // The fraction is carried over so that no time is lost to rounding: at 60 steps a second each
    // adds 367.5 frames, rendered as 367, then 368.
    pendingFrames_ -= frames;
    // Two 16-bit samples per frame, matching the stereo format requested when the context was
    // made.
    scratch_.resize(static_cast<size_t>(frames) * 2);
    render_(device, scratch_.data(), frames);
}

}  // namespace sc::audio
