// The small platform services: log, random source, device, toast, audio record.
#include <algorithm>

#include "platform/audio.hpp"
#include "platform/device.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/random.hpp"

namespace sc {

// ---------------------------------------------------------------- Log

const char* toString(LogLevel level) {
    // Each case returns, so only a value outside the three listed levels leaves the switch and
    // gets the fallback text "info".
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::write(LogLevel level, std::string_view text) {
    lines_.push_back(LogLine{level, std::string(text)});
    // The sink runs before the trim below, so it sees the new line while the older ones are still
    // kept.
    if (sink_) sink_(lines_.back());
    while (lines_.size() > capacity_) {
        lines_.pop_front();
        ++first_;
    }
}

void Log::setCapacity(size_t lines) {
    // At least one line is always kept, so a write can't trim away the line it has just added.
    capacity_ = lines == 0 ? 1 : lines;
    while (lines_.size() > capacity_) {
        lines_.pop_front();
        ++first_;
    }
}

std::vector<LogLine> Log::since(size_t mark) const {
    // A mark older than the oldest kept line starts at that line; without this test the unsigned
    // subtraction would wrap round.
    size_t from = mark < first_ ? 0 : mark - first_;
    if (from >= lines_.size()) return {};
    return {lines_.begin() + static_cast<std::ptrdiff_t>(from), lines_.end()};
}

bool Log::contains(std::string_view text, size_t fromMark) const { return count(text, fromMark) > 0; }

// Counts matching lines, not occurrences: a line that holds the text twice adds one.
size_t Log::count(std::string_view text, size_t fromMark) const {
    size_t from = fromMark < first_ ? 0 : fromMark - first_;
    size_t n = 0;
    for (size_t i = from; i < lines_.size(); ++i)
        if (lines_[i].text.find(text) != std::string::npos) ++n;
    return n;
}

// ---------------------------------------------------------------- Random

namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
__extension__ typedef unsigned __int128 Wide;
// k must lie between 1 and 63, since a shift by 64 is undefined; the calls here pass 7 and 45.
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::reseed(uint64_t seed) {
    // splitmix advances the local seed by reference, so each word comes from a different state.
    // Its mixing is one-to-one, so the words differ and the state can't become all zero, from
    // which next() would return 0 for ever.
    for (auto& s : s_) s = splitmix(seed);
}

// One step of xoshiro256**. The result and t both need s_[1] as it was, so they are taken before
// the xors, whose order is part of the algorithm.
uint64_t Random::next() {
    uint64_t result = rotl(s_[1] * 5, 7) * 9;
    uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

int Random::range(int minInclusive, int maxExclusive) {
    // An empty or reversed range gives its lower bound and draws no number, so the sequence does
    // not move.
    if (maxExclusive <= minInclusive) return minInclusive;
    // The subtraction is done in 64 bits because the full int range spans 4294967295, too much for
    // an int.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Lemire's multiply-shift; the tiny bias is irrelevant for game spans.
    uint64_t r = static_cast<uint64_t>((static_cast<Wide>(next()) * span) >> 64);
    // r lies in [0, span). For range(2, 5) the span is 3, and a draw of 2^63, half the scale,
    // gives r = 1 and the result 3.
    return static_cast<int>(minInclusive + static_cast<int64_t>(r));
}

// The top 24 bits fit a float exactly. Dividing by 16777215 makes both 0 and 1 possible, so the
// float range can reach max, unlike the int one.
float Random::value() { return static_cast<float>(next() >> 40) / static_cast<float>((1u << 24) - 1); }

float Random::range(float min, float max) { return min + (max - min) * value(); }

// ---------------------------------------------------------------- Device and toast

bool Device::isWebAddress(std::string_view url) {
    // The strict size test refuses a bare scheme with nothing after it.
    auto startsWith = [&](std::string_view p) { return url.size() > p.size() && url.substr(0, p.size()) == p; };
    if (!startsWith("https://") && !startsWith("http://")) return false;
    // No control characters or spaces: the text goes to the system's URL opener as is.
    return std::none_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; });
}

void Device::vibrate() {
    ++vibrations_;
    if (onVibrate) onVibrate();
}

// True means that the address passed the check and was recorded, even with no onOpenUrl set; a
// refused address leaves no record.
bool Device::openUrl(std::string_view url) {
    if (!isWebAddress(url)) return false;
    urls_.emplace_back(url);
    if (onOpenUrl) onOpenUrl(urls_.back());
    return true;
}

void Device::quit() {
    quit_ = true;
    if (onQuit) onQuit();
}

void Device::setSleepTimeout(int timeout) {
    sleepTimeout_ = timeout;
    if (onSleepTimeout) onSleepTimeout(timeout);
}

void Toast::showLong(std::string_view text, double nowRealTime) { shown_.push_back(Shown{std::string(text), nowRealTime}); }

const Toast::Shown* Toast::visibleAt(double nowRealTime) const {
    if (shown_.empty()) return nullptr;
    const Shown& last = shown_.back();
    // Only the latest toast counts: once it has run out, or a newer one has replaced it, an
    // earlier one does not come back.
    return nowRealTime - last.atRealTime < kLongSeconds ? &last : nullptr;
}

// ---------------------------------------------------------------- Audio

void Audio::recordPlay(PlayedClip p) {
    played_.push_back(std::move(p));
    if (onPlay) onPlay(played_.back());
    if (played_.size() > kCapacity) {
        // Trims to half the capacity at once, so the costly erase at the front is rare. With a
        // capacity of 100, the 101st clip drops 51 and keeps 50; dropped_ grows by 51 so that
        // marks held by callers stay right.
        const size_t drop = played_.size() - kCapacity / 2;
        played_.erase(played_.begin(), played_.begin() + static_cast<std::ptrdiff_t>(drop));
        dropped_ += drop;
    }
}

std::vector<PlayedClip> Audio::since(size_t mark) const {
    const size_t from = mark < dropped_ ? 0 : mark - dropped_;
    if (from >= played_.size()) return {};
    return {played_.begin() + static_cast<std::ptrdiff_t>(from), played_.end()};
}

void AudioSource::play() {
    if (!clip || !isActiveAndEnabled()) return;
    // Unscaled time is used here and in isPlaying(), so slowing or pausing game time does not
    // stretch a clip.
    startedAt_ = engine().time().unscaledTime();
    playing_ = true;
    if (!mute) engine().audio().recordPlay(PlayedClip{clip->name, object().path(), startedAt_, loop});
    if (AudioOutput* out = engine().audio().output()) out->started(*this, clip, false, 1);
}

void AudioSource::stop() {
    bool was = playing_;
    playing_ = false;
    // playing_ stays set when a clip simply runs out, so the output is still told of the first
    // stop after that, but not of a second.
    if (AudioOutput* out = engine().audio().output(); out && was) out->stopped(*this);
}

// A one-shot leaves playing_ and startedAt_ alone, so isPlaying() does not report it and stop()
// does not end it.
void AudioSource::playOneShot(const ClipRef& c, float volumeScale) {
    if (!c || !isActiveAndEnabled() || volumeScale <= 0) return;
    if (!mute)
        engine().audio().recordPlay(PlayedClip{c->name, object().path(), engine().time().unscaledTime(), false});
    if (AudioOutput* out = engine().audio().output()) out->started(*this, c, true, volumeScale);
}

bool AudioSource::isPlaying() const {
    if (!playing_ || !clip) return false;
    // A clip of 2 seconds started at 10 plays until just before 12; a looping one plays until
    // stop().
    return loop || engine().time().unscaledTime() - startedAt_ < clip->length;
}

void AudioSource::onEnabled() {
    if (playOnEnable) play();
}

void AudioSource::onDisabled() { stop(); }

}  // namespace sc
