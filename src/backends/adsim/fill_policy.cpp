/*
 * Decides how the simulated network answers, one call to next() per answer. A policy is made by a
 * factory or read from text by parse(), and describe() gives the text back. Only scripts carry
 * progress, in a cursor that next() advances, so a copy continues from the position it was copied
 * at and then moves on its own.
 */
#include "backends/adsim/fill_policy.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace sc {

FillPolicy FillPolicy::rate(double fillRate) {
    FillPolicy p(Mode::Rate);
    p.rate_ = std::clamp(fillRate, 0.0, 1.0);
    return p;
}

FillPolicy FillPolicy::script(std::string letters) {
    FillPolicy p(Mode::Script);
    // The cast to unsigned char matters because toupper is undefined for negative values other
    // than EOF. Upper case is what next() compares against.
    for (char& c : letters) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    p.script_ = std::move(letters);
    return p;
}

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool isScript(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return c == 'S' || c == 'F' || c == 'N';
    });
}

std::optional<double> number(std::string_view s) {
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be consumed, so "0.3x" is not a number; infinities and NaN are refused
    // too.
    if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

std::optional<FillPolicy> FillPolicy::parse(std::string_view text, std::string* why) {
    auto fail = [&](std::string reason) -> std::optional<FillPolicy> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    std::string t = lower(text);
    if (t == "always") return always();
    if (t == "never") return never();
    std::string_view body = t;
    bool saidRate = body.rfind("rate:", 0) == 0;
    bool saidScript = body.rfind("script:", 0) == 0;
    if (saidRate) body.remove_prefix(5);
    if (saidScript) body.remove_prefix(7);
    // Numbers are tried before letters. A "rate:" prefix rules out the script reading and
    // "script:" rules out the number, so "rate:FFFS" and "script:0.3" both fail.
    if (!saidScript) {
        if (auto v = number(body)) {
            if (*v < 0 || *v > 1) return fail("a fill rate is a number from 0 to 1, got " + std::string(body));
            return rate(*v);
        }
        if (saidRate) return fail("a fill rate is a number from 0 to 1, got '" + std::string(body) + "'");
    }
    // Lowering keeps the length, so the body's size locates the same tail in the original: for
    // "script:FFFS", 11 - 4 skips the 7 prefix characters.
    if (isScript(body)) return script(std::string(text.substr(text.size() - body.size())));
    return fail("expected always, never, a fill rate from 0 to 1 or a script of S, F and N letters, got '" +
                std::string(text) + "'");
}

FillPolicy::Answer FillPolicy::next(Random& random) {
    switch (mode_) {
        case Mode::Always: return Answer::Fill;
        case Mode::Never: return Answer::Fail;
        // A number is drawn even at rate 1, so the random source advances for every rate answer;
        // the second test makes a full rate fill whatever was drawn.
        case Mode::Rate: return random.value() < rate_ || rate_ >= 1.0 ? Answer::Fill : Answer::Fail;
        case Mode::Script: {
            if (script_.empty()) return Answer::Fill;
            char c = script_[std::min(cursor_, script_.size() - 1)];
            // The cursor stops at the script's length, one past the last letter, and the min above
            // then keeps choosing that letter.
            if (cursor_ < script_.size()) ++cursor_;
            return c == 'S' ? Answer::Fill : c == 'F' ? Answer::Fail : Answer::Empty;
        }
    }
    return Answer::Fill;
}

std::string FillPolicy::describe() const {
    switch (mode_) {
        case Mode::Always: return "always";
        case Mode::Never: return "never";
        case Mode::Rate: {
            char buf[32];
            // Without a precision, to_chars writes the shortest text that reads back as the same
            // double, so 0.3 stays "0.3".
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, rate_);
            (void)ec;
            return "rate:" + std::string(buf, end);
        }
        case Mode::Script: return "script:" + script_;
    }
    return "always";
}

}  // namespace sc
