/*
 * Turns a recorded run into bytes and back, and moves those bytes to and from disk. encodeRun
 * writes a mark, a version, the sections in a fixed order and a checksum over everything before
 * it; decodeRun checks these three first and then reads the sections in the same order into one
 * RunRecord. Later sections are checked against earlier ones, such as key events against the
 * frames and ghost poses against the ticks, so the order matters. A bad value throws RunFileError,
 * so a caller gets a whole record or none.
 */
#include "replay/run_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <type_traits>

#include "platform/fnv1a.hpp"

namespace game {

namespace {

constexpr char kMagic[5] = {'S', 'C', 'R', 'U', 'N'};
constexpr size_t kHeader = sizeof kMagic + 2;  // magic, version
constexpr size_t kChecksum = 8;
// Far beyond any real run (a level is given up after 300 s of real time), small enough
// that a damaged count cannot make the reader allocate much.
constexpr uint64_t kMaxItems = 50'000'000;
constexpr uint64_t kMaxText = 4096;

// What the game can produce, far beyond any real run and small enough that a crafted file
// cannot keep a replay busy for long: two hours of game time, two million frames (two
// hours at 277 frames a second).
constexpr uint32_t kMaxTicks = 360'000;
constexpr uint64_t kMaxFrames = 2'000'000;
// A session's clocks: a century of seconds, the device clock from 1970 to 2200 (the
// replay's clock counts nanoseconds, which run out in 2262).
constexpr double kMaxSessionSeconds = 3.2e9;
constexpr int64_t kMaxClockMillis = 7'258'118'400'000;
constexpr uint64_t kMaxCounter = uint64_t{1} << 40;
// The game's time scales are 0, 0.3 and 1; a frame's game time is at most 1/3 s of it.
constexpr float kMaxTimeScale = 4;
constexpr float kMaxGameDelta = kMaxTimeScale / 3;
// A real frame may last long (a machine that slept), never more than a day.
constexpr float kMaxRealDelta = 86'400;
// The tracks lie within a few kilometres of the origin; a car falls a long way at most.
constexpr float kMaxCoordinate = 1e5f;
// A tick is 0.02 s, so the limit comes to 360,000 x 0.02 = 7200 s.
constexpr float kMaxRunSeconds = kMaxTicks * 0.02f;
// A file read from the ghosts folder or the command line: far above the largest real run
// (a few hundred kilobytes), small enough to read whole.
constexpr uint64_t kMaxFileBytes = 64ull << 20;

// The message names the field, its value and the range, as in "the field time.timeScale (5) is out
// of range (0 to 4)".
[[noreturn]] void outOfRange(const std::string& field, const std::string& value, const std::string& range) {
    throw RunFileError("the field " + field + " (" + value + ") is out of range (" + range + ")");
}

// Nine significant digits tell any two floats apart, so a float just past its limit is not printed
// as the limit itself. A double may still be rounded.
std::string shown(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

// Returns v unchanged when it lies from lo to hi, both included, so it can wrap a read inside an
// assignment. The isfinite test is needed for NaN, which is neither below lo nor above hi and
// would pass both comparisons.
template <typename T>
T within(const char* field, T v, T lo, T hi) {
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(v) || v < lo || v > hi) outOfRange(field, shown(v), shown(lo) + " to " + shown(hi));
    } else if (v < lo || v > hi) {
        outOfRange(field, std::to_string(v), std::to_string(lo) + " to " + std::to_string(hi));
    }
    return v;
}

// The broadphase's counters as the physics world hands them on (its stage, update
// percentages, pair and proxy counters, the trees' paths and look-ahead): each must be a
// value Bullet itself could hold there, or the next step indexes out of its tables.
enum class Held { Range, LookAhead, Ratio };
struct StateField {
    const char* name;
    uint64_t hi;
    Held kind = Held::Range;
};
constexpr uint64_t kInt = 0x7fffffff, kUnsigned = 0xffffffff;
// Counters Bullet adds to (ids, pairs): far from the top of an int, which they would pass
// in the next step's arithmetic. The clean-up id is an index among the pairs.
constexpr uint64_t kCount = uint64_t{1} << 30, kPairs = uint64_t{1} << 24;
// Entry i describes physicsState[i], so the order here must be the one in which the physics world
// lists its counters. Moving an entry would check stored values against another counter's limits;
// adding or dropping one makes states of the former length fail the size check.
constexpr StateField kBroadphaseFields[] = {
    {"stage", 2},
    {"fixed updates", 100},
    {"dynamic updates", 100},
    {"clean-up updates", 100},
    {"new pairs", kCount},
    {"fixed left", kCount},
    {"update calls", kUnsigned},
    {"updates done", kUnsigned},
    {"update ratio", kUnsigned, Held::Ratio},
    {"proxy id", kCount},
    {"clean-up id", kPairs},
    {"generation", kCount},
    {"tree 0 path", kUnsigned},
    {"tree 0 look-ahead", kInt, Held::LookAhead},
    {"tree 1 path", kUnsigned},
    {"tree 1 look-ahead", kInt, Held::LookAhead},
};

// Range and LookAhead compare with the field's hi. Ratio ignores hi and judges the value as a
// float's bit pattern: 0x3f800000 is 1.0 and passes, 0xbf800000 is -1.0 and does not.
bool holds(const StateField& f, uint64_t v) {
    switch (f.kind) {
    case Held::Range: return v <= f.hi;
    case Held::LookAhead: return v <= f.hi || v == kUnsigned;  // -1: none, as its 32-bit pattern
    case Held::Ratio: {
        // Must come before the cast, which would drop the upper 32 bits and judge a different
        // number.
        if (v > kUnsigned) return false;
        const float ratio = std::bit_cast<float>(static_cast<uint32_t>(v));
        return std::isfinite(ratio) && ratio >= 0;
    }
    }
    return false;
}

void checkPhysicsState(const std::vector<uint64_t>& state) {
    // A run may carry no physics state at all; one that does must carry the whole table's worth,
    // as a partial state could not be matched to its fields.
    if (state.empty()) return;
    if (state.size() != std::size(kBroadphaseFields))
        outOfRange("physicsState", std::to_string(state.size()) + " values",
                   "none or " + std::to_string(std::size(kBroadphaseFields)));
    for (size_t i = 0; i < state.size(); ++i) {
        const StateField& f = kBroadphaseFields[i];
        if (holds(f, state[i])) continue;
        outOfRange(std::string("physicsState[") + std::to_string(i) + "] (" + f.name + ")", std::to_string(state[i]),
                   f.kind == Held::Ratio ? std::string("a number of 0 or more") : "0 to " + std::to_string(f.hi));
    }
}

// Compares the squared length with 1, which spares a square root and leaves room for float
// rounding. A length of 1.001 gives 1.002 and is already refused.
bool unitQuaternion(const sc::Quat& q) {
    const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    return std::fabs(n - 1.0f) < 1e-3f;
}

// Floats are stored and compared by their bits. 0.0 and -0.0 are equal as numbers but differ in
// bits, so the change tests in the writers below keep them apart and the reader gets back exactly
// what was recorded.
uint32_t bitsOf(float f) { return std::bit_cast<uint32_t>(f); }
uint64_t bitsOf(double d) { return std::bit_cast<uint64_t>(d); }

// Appends values to one growing string. Nothing in the output tells a value's type or where it
// ends, so a Reader must make the matching calls in the same order.
class Writer {
public:
    std::string out;
    void u8(uint8_t v) { out.push_back(static_cast<char>(v)); }
    // Lowest byte first whatever the machine's own order: fixed(0x0102, 2) writes 02 01. Bits
    // above the given number of bytes are dropped.
    void fixed(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
    }
    // Seven bits a byte, lowest first, with the top bit set while more follow. 300 becomes AC 02:
    // its low seven bits are 2C, marked with 80, and 300 >> 7 is 2. Values below 128 take one
    // byte.
    void var(uint64_t v) {
        while (v >= 0x80) {
            u8(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        u8(static_cast<uint8_t>(v));
    }
    // Folds the sign into the lowest bit, so that small negative numbers stay short: 0, -1, 1, -2
    // become 0, 1, 2, 3. Written as a plain 64-bit pattern, -1 would take ten bytes.
    void svar(int64_t v) { var((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
    void f32(float f) { fixed(bitsOf(f), 4); }
    void f64(double d) { fixed(bitsOf(d), 8); }
    void text(const std::string& s) {
        var(s.size());
        out += s;
    }
};

// Walks forward over bytes it does not own, so the buffer must outlive it. fixed and var take
// their bytes through u8 and so share its end check; text, which copies a block at once, makes its
// own.
class Reader {
public:
    Reader(const char* data, size_t size) : p_(data), end_(data + size) {}
    bool done() const { return p_ == end_; }

    uint8_t u8() {
        if (p_ == end_) throw RunFileError("the file is cut short");
        return static_cast<uint8_t>(*p_++);
    }
    uint64_t fixed(int bytes) {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(u8()) << (8 * i);
        return v;
    }
    uint64_t var() {
        uint64_t v = 0;
        // Ten groups of seven bits are enough for 64 bits. The bytes AC 02 give 44 + (2 << 7) =
        // 300. A tenth byte that still announces another ends in the throw, before a shift of 70
        // could be reached.
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t b = u8();
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        throw RunFileError("a number in the file is malformed");
    }
    int64_t svar() {
        const uint64_t v = var();
        // Undoes the folding of Writer::svar: for 3, the upper bits give 1 and the set lowest bit
        // gives -1, and 1 ^ -1 is -2.
        return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
    }
    uint32_t u32var(const char* what) {
        const uint64_t v = var();
        // Tested before the cast, which would otherwise turn 2^32 + 5 into 5.
        if (v > UINT32_MAX) throw RunFileError(std::string("the ") + what + " is out of range");
        return static_cast<uint32_t>(v);
    }
    int ranged(const char* what, int lo, int hi) {
        // Compared as 64 bits, so a number too large for an int is refused rather than cut down to
        // one that fits the range.
        const int64_t v = svar();
        if (v < lo || v > hi)
            throw RunFileError(std::string("the ") + what + " " + std::to_string(v) + " is out of range (" +
                               std::to_string(lo) + " to " + std::to_string(hi) + ")");
        return static_cast<int>(v);
    }
    // Callers size a vector by this number before they read its items, so it is held against the
    // bytes left first. A count of a million in a file with 100 bytes left throws here, before any
    // memory is taken for it.
    size_t count(const char* what) {
        const uint64_t n = var();
        // Every item takes at least one byte.
        if (n > kMaxItems || n > static_cast<uint64_t>(end_ - p_))
            throw RunFileError(std::string("the number of ") + what + " is out of range");
        return static_cast<size_t>(n);
    }
    float f32() { return std::bit_cast<float>(static_cast<uint32_t>(fixed(4))); }
    double f64() { return std::bit_cast<double>(fixed(8)); }
    std::string text(const char* what) {
        const uint64_t n = var();
        // The length is compared with the bytes left; adding it to p_ first could form a pointer
        // far outside the buffer.
        if (n > kMaxText || n > static_cast<uint64_t>(end_ - p_))
            throw RunFileError(std::string("a ") + what + " is too long");
        std::string s(p_, static_cast<size_t>(n));
        p_ += n;
        return s;
    }

private:
    const char* p_;
    const char* end_;
};

// Which fields of the car inputs changed, one bit each.
enum : uint8_t { kThrottle = 1, kBrake = 2, kHandbrake = 4, kSteer = 8 };

// A run file's sections in the order they are written, each section's writer beside its
// reader so the two are kept in step. A section a format version added is written and read
// from that version on.

// The level, the car and the state of the session at the run's start: random source,
// clocks, the physics world's counters and the keys held.
void writeStart(Writer& w, const RunRecord& r, uint16_t version) {
    w.u8(r.key.timed ? 1 : 0);
    w.svar(r.key.mode);
    w.svar(r.key.level);
    w.svar(r.car);
    w.text(r.scene);
    for (uint64_t s : r.random.s) w.fixed(s, 8);
    w.f32(r.time.timeScale);
    w.f32(r.time.deltaTime);
    w.f32(r.time.unscaledDeltaTime);
    w.f64(r.time.time);
    w.f64(r.time.unscaledTime);
    w.f64(r.time.fixedTime);
    w.var(r.time.frameCount);
    w.var(r.time.physicsTicks);
    w.svar(r.clockMillis);
    w.var(r.physicsState.size());
    for (uint64_t v : r.physicsState) w.var(v);
    // Version 1 has no keyboard state. Writing it there would shift the settings and all that
    // follows, as the reader of a version 1 file does not expect it.
    if (version >= 2) {
        w.var(r.input.keys.size());
        for (const auto& [code, bits] : r.input.keys) {
            w.var(code);
            w.u8(bits);
        }
        // Two flags share a byte, pending as 1 and edges as 2. Both together make 3, the highest
        // value the reader accepts.
        w.u8((r.input.pending ? 1 : 0) | (r.input.edges ? 2 : 0));
    }
}

void readStart(Reader& in, RunRecord& r, uint16_t version) {
    const uint8_t timed = in.u8();
    if (timed > 1) throw RunFileError("the level kind is out of range");
    r.key.timed = timed == 1;
    r.key.mode = in.ranged("mode", 0, 5);
    r.key.level = in.ranged("level", 1, r.key.timed ? 20 : 15);
    // A timed run has mode 0 and an arena run 1 to 5. This refuses a timed level with mode 3 as
    // well as an arena level with mode 0.
    if (r.key.timed != (r.key.mode == 0)) throw RunFileError("the mode does not fit the level kind");
    r.car = in.ranged("car", 0, 255);
    r.scene = in.text("scene name");
    // The scene is stored although the key implies it, so the two must agree: "GamePlay" for a
    // timed run, "mode3" for mode 3.
    if (r.scene != (r.key.timed ? std::string("GamePlay") : "mode" + std::to_string(r.key.mode)))
        throw RunFileError("the field scene ('" + r.scene + "') is not the scene of the run's level");
    for (uint64_t& s : r.random.s) s = in.fixed(8);
    r.time.timeScale = within("time.timeScale", in.f32(), 0.0f, kMaxTimeScale);
    r.time.deltaTime = within("time.deltaTime", in.f32(), 0.0f, kMaxGameDelta);
    r.time.unscaledDeltaTime = within("time.unscaledDeltaTime", in.f32(), 0.0f, kMaxRealDelta);
    r.time.time = within("time.time", in.f64(), 0.0, kMaxSessionSeconds);
    r.time.unscaledTime = within("time.unscaledTime", in.f64(), 0.0, kMaxSessionSeconds);
    // The frame loop leaves fixed time less than one physics step behind game time.
    r.time.fixedTime = within("time.fixedTime", in.f64(), r.time.time - 0.020001, r.time.time + 1e-6);
    r.time.frameCount = within("time.frameCount", in.var(), uint64_t{0}, kMaxCounter);
    r.time.physicsTicks = within("time.physicsTicks", in.var(), uint64_t{0}, kMaxCounter);
    r.clockMillis = within("clockMillis", in.svar(), int64_t{0}, kMaxClockMillis);
    r.physicsState.resize(in.count("physics state values"));
    for (uint64_t& v : r.physicsState) v = in.var();
    checkPhysicsState(r.physicsState);
    // For a version 1 file r.input keeps its initial state.
    if (version >= 2) {
        r.input.keys.resize(in.count("held keys"));
        for (auto& [code, bits] : r.input.keys) {
            const uint32_t c = in.u32var("key code");
            // Tested while still 32 bits wide; narrowed first, 65536 + 5 would pass as key 5.
            if (c >= 512) throw RunFileError("a held key's code is out of range");
            code = static_cast<uint16_t>(c);
            bits = in.u8();
            if (bits == 0 || bits >= 64) throw RunFileError("a held key's state is out of range");
        }
        const uint8_t flags = in.u8();
        if (flags > 3) throw RunFileError("the keyboard's state is out of range");
        r.input.pending = flags & 1;
        r.input.edges = flags & 2;
    }
}

// The saved settings the run started from.
void writeSettings(Writer& w, const RunRecord& r) {
    // The kind byte after the key, 1 for text and 0 for a number, tells the reader which of two
    // encodings comes next. Only the value of that kind is written.
    w.var(r.settings.size());
    for (const RunRecord::Setting& s : r.settings) {
        w.text(s.key);
        w.u8(s.text ? 1 : 0);
        if (s.text)
            w.text(s.value);
        else
            w.svar(s.number);
    }
}

// A number may be any 32-bit int, negative ones included; ranged is still needed to refuse what a
// cast would cut. The value of the other kind stays as it was initialised.
void readSettings(Reader& in, RunRecord& r) {
    r.settings.resize(in.count("saved settings"));
    for (RunRecord::Setting& s : r.settings) {
        s.key = in.text("setting's key");
        const uint8_t kind = in.u8();
        if (kind > 1) throw RunFileError("a setting's kind is out of range");
        s.text = kind == 1;
        if (s.text)
            s.value = in.text("setting's text");
        else
            s.number = in.ranged("setting's value", INT32_MIN, INT32_MAX);
    }
}

// The selections, and how the run ended: its time, score and checkpoint times.
void writeOutcome(Writer& w, const RunRecord& r, uint16_t version) {
    w.svar(r.selectedLevel);
    w.svar(r.selectedMode);
    w.svar(r.vehicleIndex);

    w.f32(r.seconds);
    w.u8(r.score ? 1 : 0);
    if (r.score) w.svar(*r.score);
    // Older versions end the section at the score. Reading such a file leaves the level number 0,
    // so its key is that of the layout's own level, with no content hash and no checkpoint times.
    if (version >= 3) {
        w.svar(r.key.number);
        w.u8(r.contentHash ? 1 : 0);
        if (r.contentHash) w.fixed(*r.contentHash, 8);
        w.var(r.splits.size());
        for (int cs : r.splits) w.svar(cs);
    }
}

void readOutcome(Reader& in, RunRecord& r, uint16_t version) {
    r.selectedLevel = in.ranged("selected level", 0, 20);
    r.selectedMode = in.ranged("selected mode", 0, 5);
    r.vehicleIndex = in.ranged("selected car", 0, 255);

    r.seconds = within("seconds", in.f32(), 0.0f, kMaxRunSeconds);
    const uint8_t scored = in.u8();
    if (scored > 1) throw RunFileError("the score flag is out of range");
    if (scored) r.score = in.ranged("score", 0, INT32_MAX);
    if (version >= 3) {
        // Only mode 4's last three levels play another level's layout.
        r.key.number = in.ranged("level number", 0, 15);
        // Keeps to the keys arenaRunKey makes. Mode 4, level 5, number 14 fits; number 14 is
        // refused in mode 3, and also with level 14, where the number should have been 0.
        if (r.key.number != 0 && (r.key.mode != 4 || r.key.number < 13 || r.key.number == r.key.level))
            throw RunFileError("the level number " + std::to_string(r.key.number) + " does not fit mode " +
                               std::to_string(r.key.mode) + " level " + std::to_string(r.key.level));
        const uint8_t hashed = in.u8();
        if (hashed > 1) throw RunFileError("the content hash flag is out of range");
        if (hashed) r.contentHash = in.fixed(8);
        const size_t n = in.count("checkpoint times");
        // count only holds the number against the bytes left, so this tighter limit is applied
        // before the resize.
        if (n > kMaxSplits) throw RunFileError("the number of checkpoint times is out of range");
        r.splits.resize(n);
        for (int& cs : r.splits) {
            cs = in.ranged("checkpoint time", 1, kMaxRunCentiseconds);
            // The first time has no predecessor to compare with. Equal neighbours are allowed:
            // 1200, 1200 passes, while 1200, 1100 does not.
            if (&cs != r.splits.data() && cs < *(&cs - 1)) throw RunFileError("the checkpoint times are out of order");
        }
    }
}

// Every frame's real time.
void writeFrames(Writer& w, const RunRecord& r) {
    // Frame deltas, run-length coded: headless frames are all alike.
    std::vector<std::pair<uint32_t, float>> spans;
    // Three frames of 0.02 and one of 0.05 become the spans (3, 0.02) and (1, 0.05): 11 bytes with
    // the span count, where four plain floats take 16. Only neighbours with identical bits are
    // joined, so no frame's time changes.
    for (float f : r.frames) {
        if (!spans.empty() && bitsOf(spans.back().second) == bitsOf(f))
            ++spans.back().first;
        else
            spans.emplace_back(1, f);
    }
    w.var(spans.size());
    for (const auto& [n, f] : spans) {
        w.var(n);
        w.f32(f);
    }
}

void readFrames(Reader& in, RunRecord& r) {
    const size_t spans = in.count("frame spans");
    for (size_t i = 0; i < spans; ++i) {
        const uint64_t n = in.var();
        const float f = within("frames (a frame's real time)", in.f32(), 0.0f, kMaxRealDelta);
        // A few bytes can announce millions of frames, so the total is checked before the insert.
        // n is tested by itself first, which keeps the sum after it from wrapping round.
        if (n == 0 || n > kMaxFrames || r.frames.size() + n > kMaxFrames)
            outOfRange("frames", "a span of " + std::to_string(n) + " after " + std::to_string(r.frames.size()),
                       "1 to " + std::to_string(kMaxFrames) + " frames in all");
        r.frames.insert(r.frames.end(), static_cast<size_t>(n), f);
    }
}

// The keys pressed and released, each at its frame, and the buttons clicked.
void writeKeysAndClicks(Writer& w, const RunRecord& r) {
    w.var(r.keys.size());
    uint32_t lastFrame = 0;
    for (const RunRecord::KeyEvent& k : r.keys) {
        // Stores the distance from the event before: frames 10, 10, 25 are written as 10, 0, 15.
        // The events must be in frame order, since a step back would wrap to a huge unsigned
        // distance.
        w.var(k.frame - lastFrame);
        lastFrame = k.frame;
        w.var(static_cast<uint64_t>(k.code));
        w.u8(k.down ? 1 : 0);
    }

    w.var(r.clicks.size());
    for (const RunRecord::Click& c : r.clicks) {
        w.u8(c.inTick ? 1 : 0);
        // A click is placed by tick or by frame, as inTick says, and only that one is stored.
        // Unlike the key events it holds the moment itself, not a distance.
        w.var(c.inTick ? c.tick : c.frame);
        w.text(c.path);
    }
}

void readKeysAndClicks(Reader& in, RunRecord& r) {
    r.keys.resize(in.count("key events"));
    uint64_t frame = 0;
    for (RunRecord::KeyEvent& k : r.keys) {
        frame += in.var();
        // The frame may equal the number of frames: with 100 frames, an event at 100 is accepted
        // and one at 101 is not.
        if (frame > r.frames.size()) throw RunFileError("a key event lies after the run's last frame");
        k.frame = static_cast<uint32_t>(frame);
        k.code = static_cast<int>(in.u32var("key code"));
        if (k.code >= 512) throw RunFileError("a key code is out of range");
        const uint8_t down = in.u8();
        if (down > 1) throw RunFileError("a key event is malformed");
        k.down = down == 1;
    }

    r.clicks.resize(in.count("clicks"));
    for (RunRecord::Click& c : r.clicks) {
        const uint8_t inTick = in.u8();
        if (inTick > 1) throw RunFileError("a click is malformed");
        c.inTick = inTick == 1;
        (c.inTick ? c.tick : c.frame) = in.u32var("click's moment");
        c.path = in.text("button path");
        // Only clicks placed by frame can be checked here. The tick count is read in the next
        // section, so readCarInputs checks those placed by tick.
        if (!c.inTick && c.frame > r.frames.size()) throw RunFileError("a click lies after the run's last frame");
    }
}

// The car's pedals and wheel, each change at its physics tick.
void writeCarInputs(Writer& w, const RunRecord& r) {
    w.var(r.ticks);
    w.var(r.inputs.size());
    // Writer and reader both start from a default CarInputs, and the first entry stores only what
    // differs from it. Changing those defaults would change what existing files decode to.
    RunRecord::CarInputs last;
    uint32_t lastTick = 0;
    for (const RunRecord::CarInputs& in : r.inputs) {
        w.var(in.tick - lastTick);
        lastTick = in.tick;
        uint8_t mask = 0;
        // When only the steering moves, the mask is 8 and a single float follows. The tests go by
        // bits, and the floats follow in the order throttle, brake, handbrake, steer, which the
        // reader repeats.
        if (bitsOf(in.throttle) != bitsOf(last.throttle)) mask |= kThrottle;
        if (bitsOf(in.brake) != bitsOf(last.brake)) mask |= kBrake;
        if (bitsOf(in.handbrake) != bitsOf(last.handbrake)) mask |= kHandbrake;
        if (bitsOf(in.steer) != bitsOf(last.steer)) mask |= kSteer;
        w.u8(mask);
        if (mask & kThrottle) w.f32(in.throttle);
        if (mask & kBrake) w.f32(in.brake);
        if (mask & kHandbrake) w.f32(in.handbrake);
        if (mask & kSteer) w.f32(in.steer);
        last = in;
    }
}

void readCarInputs(Reader& in, RunRecord& r) {
    r.ticks = within("ticks", in.u32var("tick count"), uint32_t{0}, kMaxTicks);
    // Done here because the clicks were read before the tick count was known.
    for (const RunRecord::Click& c : r.clicks)
        if (c.inTick && c.tick > r.ticks) throw RunFileError("a click lies after the run's last tick");
    r.inputs.resize(in.count("car inputs"));
    RunRecord::CarInputs last;
    uint64_t tick = 0;
    for (RunRecord::CarInputs& c : r.inputs) {
        tick += in.var();
        if (tick > r.ticks) throw RunFileError("a car input lies after the run's last tick");
        // Starts from the previous inputs, so a field whose bit is not set keeps its value; the
        // tick is then replaced and the marked fields overwritten.
        c = last;
        c.tick = static_cast<uint32_t>(tick);
        const uint8_t mask = in.u8();
        if (mask > 15) throw RunFileError("a car input is malformed");
        if (mask & kThrottle) c.throttle = within("inputs.throttle", in.f32(), -1.0f, 1.0f);
        if (mask & kBrake) c.brake = within("inputs.brake", in.f32(), 0.0f, 1.0f);
        if (mask & kHandbrake) c.handbrake = within("inputs.handbrake", in.f32(), 0.0f, 1.0f);
        if (mask & kSteer) c.steer = within("inputs.steer", in.f32(), -1.0f, 1.0f);
        last = c;
    }
}

// The state checks along the run and the ghost's poses.
void writeChecksAndGhost(Writer& w, const RunRecord& r) {
    w.var(r.checks.size());
    for (uint64_t h : r.checks) w.fixed(h, 8);

    w.var(r.ghost.poses.size());
    for (const GhostPose& p : r.ghost.poses) {
        // Pose ticks are stored as they are, not as distances like those of the car inputs.
        w.var(p.tick);
        for (float f : {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w})
            w.f32(f);
    }
}

void readChecksAndGhost(Reader& in, RunRecord& r) {
    r.checks.resize(in.count("state checks"));
    for (uint64_t& h : r.checks) h = in.fixed(8);
    // At most one check for each full kCheckTicks ticks; the division drops an unfinished
    // interval. Fewer checks are accepted.
    if (r.checks.size() > r.ticks / RunRecord::kCheckTicks) throw RunFileError("there are more state checks than seconds");

    r.ghost.poses.resize(in.count("ghost poses"));
    uint32_t lastPose = 0;
    for (size_t i = 0; i < r.ghost.poses.size(); ++i) {
        GhostPose& p = r.ghost.poses[i];
        p.tick = within("ghost.tick", in.u32var("pose tick"), uint32_t{0}, r.ticks);
        // Ticks must strictly increase, as GhostTrack::at searches the poses by tick and divides
        // by the distance between two neighbours.
        if (i > 0 && p.tick <= lastPose) throw RunFileError("the ghost poses are out of order");
        lastPose = p.tick;
        float f[7];
        // Position and rotation have different limits, hence two loops over one buffer, in the
        // order the writer used: x, y, z, then x, y, z, w. The rotation's 1.001 leaves room for
        // rounding; its length is checked once all four parts are in.
        for (int k = 0; k < 3; ++k) f[k] = within("ghost.position", in.f32(), -kMaxCoordinate, kMaxCoordinate);
        for (int k = 3; k < 7; ++k) f[k] = within("ghost.rotation", in.f32(), -1.001f, 1.001f);
        p.position = {f[0], f[1], f[2]};
        p.rotation = {f[3], f[4], f[5], f[6]};
        if (!unitQuaternion(p.rotation)) throw RunFileError("the field ghost.rotation is not a rotation (not of length 1)");
    }
}

}  // namespace

// An older version number writes that version's layout and leaves out what it has no place for. A
// new field needs a version test here and in its reader, or existing files would be read out of
// step.
std::string encodeRun(const RunRecord& r, uint16_t version) {
    Writer w;
    w.out.append(kMagic, sizeof kMagic);
    w.fixed(version, 2);
    writeStart(w, r, version);
    writeSettings(w, r);
    writeOutcome(w, r, version);
    writeFrames(w, r);
    writeKeysAndClicks(w, r);
    writeCarInputs(w, r);
    writeChecksAndGhost(w, r);
    // Comes last because it covers everything written so far, the mark and the version included.
    w.fixed(sc::fnv1a(w.out.data(), w.out.size()), 8);
    return w.out;
}

RunRecord decodeRun(const std::string& bytes) {
    if (bytes.empty()) throw RunFileError("the file is empty");
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        throw RunFileError("not a run file (no SCRUN mark at its start)");
    // Header and checksum take 7 + 8 = 15 bytes. With fewer, the subtractions below would wrap
    // round to huge sizes.
    if (bytes.size() < kHeader + kChecksum) throw RunFileError("the file is cut short");
    Reader head(bytes.data() + sizeof kMagic, 2);
    const auto version = static_cast<uint16_t>(head.fixed(2));
    // Looked at before the checksum, so that a file of a newer format is reported by its version
    // whatever follows.
    if (version < 1 || version > kRunFileVersion)
        throw RunFileError("the file is of format version " + std::to_string(version) + "; this game reads versions 1 to " +
                           std::to_string(kRunFileVersion));
    const size_t body = bytes.size() - kChecksum;
    Reader tail(bytes.data() + body, kChecksum);
    // A match shows that the bytes are as they were written, not that the values make sense, so
    // the section readers still check their ranges.
    if (tail.fixed(8) != sc::fnv1a(bytes.data(), body))
        throw RunFileError("the checksum does not match: the file is damaged or cut short");

    Reader in(bytes.data() + kHeader, body - kHeader);
    RunRecord r;
    readStart(in, r, version);
    readSettings(in, r);
    readOutcome(in, r, version);
    readFrames(in, r);
    readKeysAndClicks(in, r);
    readCarInputs(in, r);
    readChecksAndGhost(in, r);
    // Bytes left over mean that the sections were not read as they were written, even if the
    // values happened to pass.
    if (!in.done()) throw RunFileError("the file has bytes after its content");
    return r;
}

RunRecord readRunFile(const std::filesystem::path& file) {
    const auto fail = [&](const std::string& why) -> RunFileError { return RunFileError(file.string() + ": " + why); };
    // Never through a link, never blocking on a pipe: a ghost's name in the data folder is
    // outside input like any file.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Kept at once, since building the message may change errno. ELOOP is what O_NOFOLLOW
        // gives when the path's last part is a symbolic link.
        const int error = errno;
        throw fail(error == ELOOP ? "is a symbolic link, not a run file" : std::string("cannot be opened: ") + std::strerror(error));
    }
    // Closes the descriptor on the way out, including through the throws below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asks the open descriptor, not the path, so the file examined is the one read even if the
    // name is replaced meanwhile.
    if (::fstat(fd, &st) != 0) throw fail(std::string("cannot be read: ") + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) throw fail("is a folder, not a run file");
    if (!S_ISREG(st.st_mode)) throw fail("is not a regular file");
    if (static_cast<uint64_t>(st.st_size) > kMaxFileBytes)
        throw fail("is " + std::to_string(st.st_size) + " bytes, more than a run file can be (" +
                   std::to_string(kMaxFileBytes) + ")");
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    // read may return less than asked for, so it goes on until the size from fstat is reached. A
    // signal before any data gives EINTR and a retry; 0 means the file became shorter.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw fail(std::string("cannot be read: ") + std::strerror(errno));
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    // Drops the unfilled zeros after an early end, so that decodeRun sees only what was read.
    bytes.resize(got);
    try {
        return decodeRun(bytes);
    } catch (const RunFileError& e) {
        // decodeRun does not know the file's name; the error is thrown anew with the name in
        // front.
        throw fail(e.what());
    }
}

void writeRunFile(const std::filesystem::path& file, const RunRecord& run) {
    const std::string bytes = encodeRun(run);
    auto fail = [&](const std::string& why) { throw RunFileError("cannot write " + file.string() + ": " + why); };
    std::filesystem::path folder = file.parent_path();
    // A bare file name has an empty parent path, which could be neither created nor opened as a
    // folder.
    if (folder.empty()) folder = ".";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) fail(ec.message());
    // The temporary file lies in the target's own folder because rename cannot cross file systems.
    // mkstemp replaces the six X's in place, so temp holds the real name afterwards.
    std::string temp = (folder / ("." + file.filename().string() + ".tmp-XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) fail(std::strerror(errno));
    const char* p = bytes.data();
    size_t left = bytes.size();
    int error = 0;
    while (left > 0) {
        // write may take only part of the data, so p and left move on by what it took. A result of
        // 0 sets no errno, hence EIO in its place.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // The data must be on disk before the rename; otherwise a crash could leave the final name on
    // a file with missing content.
    if (!error && ::fsync(fd) != 0) error = errno;
    // Closes whatever happened before, but keeps the first error, which is nearer the cause.
    if (::close(fd) != 0 && !error) error = errno;
    // mkstemp creates the file for its owner alone; this lets others read it as well.
    if (!error) ::chmod(temp.c_str(), 0644);
    // The rename replaces an earlier file in one step, so a reader finds the old run or the new
    // one, not a part. After an error it is skipped and the earlier file stays as it was.
    if (!error && ::rename(temp.c_str(), file.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(temp.c_str());
        fail(std::strerror(error));
    }
    // The rename itself lasts once the folder's entry is on disk.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    // A folder that cannot be opened or synced is not reported: the run is already complete under
    // its final name.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace game
