/*
 * Turns a place in JSON text into a line number, from a byte offset or from a field path such as
 * "a.b[2]". The path lookup scans the raw text recursively, building the path of each element on
 * the way, and stops at the first one equal to the wanted path. When nothing matches, the last
 * part of the path is cut off and the scan starts again from the top, so a missing field leads to
 * its nearest written parent.
 */
#include "core/json_locate.hpp"

#include <string>

#include "core/json_depth.hpp"

namespace game {
namespace {

// A forgiving walk over JSON text that tracks the path of each element and its line.
class Locator {
public:
    Locator(std::string_view text, std::string_view want) : t_(text), want_(want) {}

    int find() {
        value("", 0);
        return found_;
    }

private:
    bool more() const { return i_ < t_.size(); }
    void skipSpace() {
        while (more() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\r' || t_[i_] == '\n')) {
            if (t_[i_] == '\n') ++line_;
            ++i_;
        }
    }
    // A string starting at t_[i_] == '"'; its raw characters go to `out` when given.
    bool string(std::string* out) {
        ++i_;
        while (more()) {
            const char c = t_[i_];
            if (c == '"') {
                ++i_;
                return true;
            }
            // The character after a backslash is taken as plain text, so an escaped quote does not
            // end the string; the backslash itself is not passed to `out`.
            if (c == '\\') {
                ++i_;
                if (!more()) return false;
            } else if (c == '\n') {
                ++line_;
            }
            if (out) out->push_back(t_[i_]);
            ++i_;
        }
        return false;
    }
    bool hit(const std::string& path) {
        if (path != want_) return false;
        found_ = line_;
        return true;
    }
    // Returns false when the text ends or breaks off; the walk then stops.
    bool value(const std::string& path, size_t depth) {
        // Blanks go first so that `line_` is the line of the value's first character when `hit`
        // records it.
        skipSpace();
        if (!more() || depth > kMaxJsonDepth) return false;
        // A match returns false just as a broken text does, which unwinds the whole recursion;
        // `found_` tells the two apart.
        if (hit(path)) return false;
        const char c = t_[i_];
        if (c == '{') {
            ++i_;
            for (;;) {
                skipSpace();
                if (!more()) return false;
                if (t_[i_] == '}') {
                    ++i_;
                    return true;
                }
                if (t_[i_] != '"') return false;
                const int keyLine = line_;
                std::string key;
                if (!string(&key)) return false;
                const std::string child = path.empty() ? key : path + "." + key;
                if (child == want_) {
                    found_ = keyLine;
                    return false;
                }
                skipSpace();
                if (!more() || t_[i_] != ':') return false;
                ++i_;
                if (!value(child, depth + 1)) return false;
                skipSpace();
                // The comma is optional, so a missing or trailing one does not end the walk.
                if (more() && t_[i_] == ',') ++i_;
            }
        }
        if (c == '[') {
            ++i_;
            for (size_t n = 0;; ++n) {
                skipSpace();
                if (!more()) return false;
                if (t_[i_] == ']') {
                    ++i_;
                    return true;
                }
                if (!value(path + "[" + std::to_string(n) + "]", depth + 1)) return false;
                skipSpace();
                if (more() && t_[i_] == ',') ++i_;
            }
        }
        if (c == '"') return string(nullptr);
        const size_t start = i_;
        while (more() && t_[i_] != ',' && t_[i_] != '}' && t_[i_] != ']' && t_[i_] != ' ' && t_[i_] != '\n' &&
               t_[i_] != '\t' && t_[i_] != '\r')
            ++i_;
        // False when nothing was consumed, as at the comma in "[,1]"; otherwise the array loop
        // would go round without moving on.
        return i_ > start;
    }

    std::string_view t_;
    std::string want_;
    size_t i_ = 0;
    int line_ = 1;
    int found_ = 0;
};

// "a.b[2].c" -> "a.b[2]" -> "a.b" -> "a" -> "".
std::string_view parentOf(std::string_view field) {
    const size_t cut = field.find_last_of(".[");
    return cut == std::string_view::npos ? std::string_view{} : field.substr(0, cut);
}

}  // namespace

int lineOfOffset(std::string_view text, size_t offset) {
    int line = 1;
    for (size_t i = 0; i < text.size() && i < offset; ++i)
        if (text[i] == '\n') ++line;
    return line;
}

int lineOfField(std::string_view text, std::string_view field) {
    for (std::string_view f = field; !f.empty(); f = parentOf(f))
        if (const int line = Locator(text, f).find(); line > 0) return line;
    return 0;
}

}  // namespace game
