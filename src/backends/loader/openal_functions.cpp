// OpenAL's functions that the sound calls, each opening the library on its first call (see
// shared_library.hpp). OpenAL's own headers declare them, so the compiler checks every
// signature here against the library's. Extensions come through alcGetProcAddress.
#include <AL/al.h>
#include <AL/alc.h>

#include "backends/loader/shared_library.hpp"

// Expands to two statements: a static pointer private to the wrapper that uses it, and a return
// whose call arguments follow the macro. The pointer's type comes from the header's declaration
// and the looked-up name from the same token, so the two cannot drift apart. The lookup runs on
// the first call; later calls go straight through the pointer.
#define SC_AL(name)                                                                     \
    static const auto forward = sc::loader::openal().function<decltype(&::name)>(#name); \
    return forward

extern "C" {

// C linkage gives these definitions the very names the header declares, so ordinary calls land
// here. The lookup uses the opened library's handle and so finds the library's function, not this
// wrapper.
void alBufferData(ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei freq) { SC_AL(alBufferData)(buffer, format, data, size, freq); }
void alDeleteBuffers(ALsizei n, const ALuint* buffers) { SC_AL(alDeleteBuffers)(n, buffers); }
void alDeleteSources(ALsizei n, const ALuint* sources) { SC_AL(alDeleteSources)(n, sources); }
void alDistanceModel(ALenum distanceModel) { SC_AL(alDistanceModel)(distanceModel); }
void alDopplerFactor(ALfloat value) { SC_AL(alDopplerFactor)(value); }
void alGenBuffers(ALsizei n, ALuint* buffers) { SC_AL(alGenBuffers)(n, buffers); }
void alGenSources(ALsizei n, ALuint* sources) { SC_AL(alGenSources)(n, sources); }
// The error state lives in the library; the wrapper adds no error of its own, as a failed lookup
// ends the program.
ALenum alGetError(void) { SC_AL(alGetError)(); }
void alGetListenerf(ALenum param, ALfloat* value) { SC_AL(alGetListenerf)(param, value); }
void alGetSourcei(ALuint source, ALenum param, ALint* value) { SC_AL(alGetSourcei)(source, param, value); }
void alListener3f(ALenum param, ALfloat value1, ALfloat value2, ALfloat value3) { SC_AL(alListener3f)(param, value1, value2, value3); }
void alListenerf(ALenum param, ALfloat value) { SC_AL(alListenerf)(param, value); }
void alListenerfv(ALenum param, const ALfloat* values) { SC_AL(alListenerfv)(param, values); }
void alSource3f(ALuint source, ALenum param, ALfloat value1, ALfloat value2, ALfloat value3) { SC_AL(alSource3f)(source, param, value1, value2, value3); }
void alSourcePause(ALuint source) { SC_AL(alSourcePause)(source); }
void alSourcePlay(ALuint source) { SC_AL(alSourcePlay)(source); }
void alSourceStop(ALuint source) { SC_AL(alSourceStop)(source); }
void alSourcef(ALuint source, ALenum param, ALfloat value) { SC_AL(alSourcef)(source, param, value); }
void alSourcei(ALuint source, ALenum param, ALint value) { SC_AL(alSourcei)(source, param, value); }
// Closing a device does not unload the library, so the stored pointers remain usable for opening
// another.
ALCboolean alcCloseDevice(ALCdevice* device) { SC_AL(alcCloseDevice)(device); }
ALCcontext* alcCreateContext(ALCdevice* device, const ALCint* attrlist) { SC_AL(alcCreateContext)(device, attrlist); }
void alcDestroyContext(ALCcontext* context) { SC_AL(alcDestroyContext)(context); }
ALCcontext* alcGetCurrentContext(void) { SC_AL(alcGetCurrentContext)(); }
// Pointers obtained here are called directly, without a wrapper in between.
void* alcGetProcAddress(ALCdevice* device, const ALCchar* funcname) { SC_AL(alcGetProcAddress)(device, funcname); }
const ALCchar* alcGetString(ALCdevice* device, ALCenum param) { SC_AL(alcGetString)(device, param); }
ALCboolean alcIsExtensionPresent(ALCdevice* device, const ALCchar* extname) { SC_AL(alcIsExtensionPresent)(device, extname); }
ALCboolean alcMakeContextCurrent(ALCcontext* context) { SC_AL(alcMakeContextCurrent)(context); }
// Null means the library found no usable device. A library that cannot be loaded aborts before any
// return.
ALCdevice* alcOpenDevice(const ALCchar* devicename) { SC_AL(alcOpenDevice)(devicename); }

}  // extern "C"
