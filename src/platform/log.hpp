#pragma once
#include <cstddef>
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

// The platform log. Every line is kept in memory so tests and the automation interface
// can read what was written since a mark; an optional sink echoes lines (to stderr).
class Log {
public:
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    // Index of the next line to be written; pass it to since() later.
    size_t mark() const { return first_ + lines_.size(); }
    std::vector<LogLine> since(size_t mark) const;
    bool contains(std::string_view text, size_t fromMark = 0) const;
    size_t count(std::string_view text, size_t fromMark = 0) const;

    void setSink(std::function<void(const LogLine&)> sink) { sink_ = std::move(sink); }
    // Lines older than this are dropped, so a long headless campaign stays small.
    void setCapacity(size_t lines) { capacity_ = lines; }

private:
    std::vector<LogLine> lines_;
    size_t first_ = 0;
    size_t capacity_ = 200000;
    std::function<void(const LogLine&)> sink_;
};

const char* toString(LogLevel level);

}  // namespace sc
