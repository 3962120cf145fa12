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
    // The share (0..1) of the run's time spent in frames longer than `seconds`: a run at
    // 60 fps whose few slow frames took half its time shows it here, not in the median.
    double timeShareOver(double seconds) const;
    // "frames: N, frame time median 16.7 ms (60.0 fps), p99 18.2 ms, max 25.0 ms;
    //  time in frames over 1/60 s 1.2 % (steady), over 1/30 s 0.0 % (typical)"
    void print(std::ostream& out) const;
    const std::vector<double>& times() const { return times_; }

private:
    std::vector<double> times_;
};

}  // namespace app
