#include "frame_stats.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace app {

double FrameStats::percentile(double share) const {
    if (times_.empty()) return 0;
    std::vector<double> sorted = times_;
    std::sort(sorted.begin(), sorted.end());
    // Nearest rank: the smallest time with at least `share` of the frames at or below it.
    const double rank = std::ceil(std::clamp(share, 0.0, 1.0) * double(sorted.size()));
    // Ranks count from 1: five frames at share 0.5 give rank 3, index 2. A share of 0 gives rank 0
    // and takes the smallest time.
    const size_t index = rank < 1 ? 0 : static_cast<size_t>(rank) - 1;
    return sorted[std::min(index, sorted.size() - 1)];
}

double FrameStats::max() const { return times_.empty() ? 0 : *std::max_element(times_.begin(), times_.end()); }

double FrameStats::timeShareOver(double seconds) const {
    double total = 0, slow = 0;
    for (double t : times_) {
        total += t;
        if (t > seconds) slow += t;
    }
    return total > 0 ? slow / total : 0;
}

void FrameStats::print(std::ostream& out) const {
    char line[300];
    const double median = this->median();
    // "Steady" and "typical" as racing games' benchmark modes put it: the frame rate held
    // all the time (60 fps) and the one that still plays (30 fps).
    std::snprintf(line, sizeof line,
                  "frames: %zu, frame time median %.1f ms (%.1f fps), p99 %.1f ms, max %.1f ms; "
                  "time in frames over 1/60 s %.1f %% (steady), over 1/30 s %.1f %% (typical)\n",
                  count(), median * 1000, median > 0 ? 1 / median : 0.0, p99() * 1000, max() * 1000,
                  timeShareOver(1 / 60.0) * 100, timeShareOver(1 / 30.0) * 100);
    out << line;
}

}  // namespace app
