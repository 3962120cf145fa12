/*
 * Plays a recorded run frame by frame and seeks in it by time: starts_ turns seconds into a frame
 * index, next_ tells how far the current replay has got, and a target behind it means playing
 * again from the start.
 */
#include "replay_viewer.hpp"

#include <algorithm>

namespace app {

ReplayViewer::ReplayViewer(const game::RunRecord& run, std::filesystem::path contentDir)
    : run_(run), content_(std::move(contentDir)) {
    replay_ = std::make_unique<Replay>(run_, content_);
    starts_.reserve(run_.frames.size() + 1);
    double t = 0;
    starts_.push_back(0);
    for (float f : run_.frames) starts_.push_back(t += f);
}

bool ReplayViewer::step() {
    if (done() || replay_->player->done()) return false;
    replay_->player->step();
    ++next_;
    return true;
}

bool ReplayViewer::seek(double target) {
    target = std::clamp(target, 0.0, length());
    // The frame whose span holds the target: the last one starting at or before it.
    const size_t frame = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), target) - starts_.begin()) - 1;
    // With frames of 0.5 s and 0.5 s, starts_ is 0, 0.5, 1; a target of 0.7 gives frame 1.
    const size_t want = std::min(frame, starts_.size() - 1);
    bool fresh = false;
    if (want < next_) {
        previous_ = std::move(replay_);
        replay_ = std::make_unique<Replay>(run_, content_);
        next_ = 0;
        fresh = true;
    }
    while (next_ < want && step()) {
    }
    return fresh;
}

}  // namespace app
