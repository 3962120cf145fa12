#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/random.hpp"

namespace sc {

// Whether the simulated network fills a load (or lets a show go through). One policy per
// advert kind or unit id; each answer is drawn when the network answers.
class FillPolicy {
public:
    enum class Answer { Fill, Fail, Empty };  // Empty: the callback gets neither advert nor error
    enum class Mode { Always, Never, Rate, Script };

    static FillPolicy always() { return FillPolicy(Mode::Always); }
    static FillPolicy never() { return FillPolicy(Mode::Never); }
    // Fills with probability `fillRate` in [0, 1], drawn from the network's seeded source.
    static FillPolicy rate(double fillRate);
    // One letter per answer: S fills, F fails, N answers with neither; the last letter
    // holds once the script is used up ("FFFS": three failures, then fills for good).
    static FillPolicy script(std::string letters);
    // "always", "never", "rate:0.3" (or just "0.3"), "script:FFFS" (or just "FFFS"),
    // case-insensitive. nullopt when unreadable, with the reason in *why.
    static std::optional<FillPolicy> parse(std::string_view text, std::string* why = nullptr);

    Answer next(Random& random);

    Mode mode() const { return mode_; }
    double fillRate() const { return rate_; }
    const std::string& letters() const { return script_; }
    size_t cursor() const { return cursor_; }
    // The canonical text parse() reads back ("always", "rate:0.3", "script:FFFS").
    std::string describe() const;

    // The message a failure carries; empty for the network's own ("No fill." for a load).
    std::string errorMessage;

private:
    explicit FillPolicy(Mode mode) : mode_(mode) {}
    Mode mode_;
    double rate_ = 1;
    std::string script_;
    size_t cursor_ = 0;
};

}  // namespace sc
