#pragma once
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sc {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

// The platform log. The newest lines are kept in memory (a bounded ring: past the
// capacity each new line pushes out the oldest) so tests and the automation interface can
// read what was written since a mark; an optional sink echoes every line (to stderr).
class Log {
public:
    static constexpr size_t kCapacity = 2000;

    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    // Marks count every line ever written, so a mark stays valid after its line is gone.
    // The mark of the next line to be written; pass it to since() later.
    size_t mark() const { return first_ + lines_.size(); }
    // The mark of the oldest line still kept.
    size_t oldestMark() const { return first_; }
    // Lines from `mark` on; from the oldest kept one when `mark` is older than that.
    std::vector<LogLine> since(size_t mark) const;
    bool contains(std::string_view text, size_t fromMark = 0) const;
    size_t count(std::string_view text, size_t fromMark = 0) const;

    void setSink(std::function<void(const LogLine&)> sink) { sink_ = std::move(sink); }
    // How many lines are kept (at least one).
    void setCapacity(size_t lines);

private:
    std::deque<LogLine> lines_;
    size_t first_ = 0;
    size_t capacity_ = kCapacity;
    std::function<void(const LogLine&)> sink_;
};

const char* toString(LogLevel level);

}  // namespace sc
