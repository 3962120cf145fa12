#pragma once
#include <cstddef>
#include <iosfwd>
#include <vector>

namespace app {

// Frame times of a windowed run, for `--frame-stats` and the windowed benchmark.
class FrameStats {
public:
    void add(double seconds) { times_.push_back(seconds); }
    size_t count() const { return times_.size(); }
    // Nearest-rank percentiles of the frame times, seconds; 0 without frames.
    double percentile(double share) const;
    double median() const { return percentile(0.5); }
    double p99() const { return percentile(0.99); }
    double max() const;
    // "frames: N, frame time median 16.7 ms (60.0 fps), p99 18.2 ms, max 25.0 ms"
    void print(std::ostream& out) const;
    const std::vector<double>& times() const { return times_; }

private:
    std::vector<double> times_;
};

}  // namespace app
