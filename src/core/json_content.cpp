/*
 * Loads a JSON file and reads checked values out of it, turning each problem it detects into a
 * ContentError. parseFile checks the file and its nesting, then builds the document. A JsonReader
 * pairs a node of such a document with the file and the path to that node, and at() steps down to
 * a child while extending the path. The typed getters go through get() for the lookup and through
 * fail() for errors, so messages say where the value stands.
 */
#include "core/json_content.hpp"

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/json_depth.hpp"

namespace game {

namespace {

// Walks a document without building it, to say where the parser stopped: "cars[2].price".
// Only used once a parse has failed, so the common case pays nothing for it.
class PathAtError : public nlohmann::json_sax<nlohmann::json> {
public:
    // Stays empty until parse_error fills it in.
    std::string path;

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override { return open(false); }
    bool key(string_t& k) override {
        // A key is reported inside an open object, so there is a frame to store it in. It stays
        // there while its value is read, which is how the path knows the field.
        frames_.back().key = k;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        // Joins the open frames from the outermost inwards. For a bad price in the third car, the
        // frames hold the key "cars", the index 2 and the key "price", giving "cars[2].price".
        for (const Frame& f : frames_) {
            if (f.array)
                path += "[" + std::to_string(f.index) + "]";
            else if (!f.key.empty())
                path += (path.empty() ? "" : ".") + f.key;
        }
        // Returning false ends the walk.
        return false;
    }

private:
    // One open object or array. For an array, index counts the elements already finished, so it is
    // also the position of the one being read.
    struct Frame {
        bool array = false;
        size_t index = 0;
        std::string key;
    };
    bool value() {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
        return true;
    }
    bool open(bool array) {
        frames_.push_back({array, 0, {}});
        return true;
    }
    bool close() {
        // The frame goes first, so that value() counts the closed container as one finished
        // element of its parent.
        frames_.pop_back();
        return value();
    }
    std::vector<Frame> frames_;
};

}  // namespace

nlohmann::json JsonReader::parseFile(const std::filesystem::path& file) {
    std::error_code ec;
    // Folders and special files are sorted out before opening, to give a clearer message than a
    // failed read. A missing file passes this test and is reported as one that cannot be opened.
    const auto status = std::filesystem::status(file, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw ContentError(file, "", std::filesystem::is_directory(status) ? "is a folder, expected a JSON file"
                                                                           : "is not a regular file, expected a JSON file");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(file, "", "cannot be opened");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // An empty file is not a read error: it yields an empty text, which the parser rejects below.
    if (in.bad()) throw ContentError(file, "", "cannot be read");
    const std::string text = bytes.str();
    // Measured on the raw text, so a document that is too deep is refused before a tree is built
    // from it.
    if (jsonDeeperThan(text))
        throw ContentError(file, "", "nests objects and arrays more than " + std::to_string(kMaxJsonDepth) +
                                         " deep, expected a flatter document");
    try {
        // out_of_range derives from the library's general exception, so its handler has to come
        // first to be reached.
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::out_of_range& e) {
        // A number such as 1e400: nlohmann names only the text of the number, the walk
        // names the field it stands in.
        PathAtError where;
        // The second pass is run for the path alone; its result is false, as the parse has already
        // failed once.
        nlohmann::json::sax_parse(text, &where);
        throw ContentError(file, where.path, std::string("holds a number outside the range of a double: ") + e.what());
    } catch (const nlohmann::json::exception& e) {
        throw ContentError(file, "", std::string("is not valid JSON: ") + e.what());
    }
}

// Catches misspelt fields, which would otherwise go unnoticed when they are optional. It stops at
// the first unknown one, with a message like "unknown field for a car; expected one of: name,
// price".
void JsonReader::onlyKnown(const std::vector<const char*>& known, const std::string& what) const {
    if (!node_.is_object()) fail("", "expected an object");
    for (const auto& item : node_.items()) {
        bool found = false;
        for (const char* k : known) found = found || item.key() == k;
        if (found) continue;
        std::string list;
        for (const char* k : known) list += std::string(list.empty() ? "" : ", ") + k;
        fail(item.key(), "unknown field" + (what.empty() ? "" : " for a " + what) + "; expected one of: " + list);
    }
}

// Does not return. The checks in this class depend on that: the code after a failed test uses the
// value without testing it again.
void JsonReader::fail(const std::string& field, const std::string& problem) const {
    throw ContentError(file_, path(field), problem);
}

// A field holding null counts as present here and is left to the caller's type check. The
// reference points into the document, so it is valid only as long as that is.
const nlohmann::json& JsonReader::get(const char* key) const {
    if (!node_.is_object()) fail("", "expected an object");
    auto it = node_.find(key);
    if (it == node_.end()) fail(key, "is missing");
    return *it;
}

// The child gets the extended path, so errors raised deeper down still name the whole way from the
// top.
JsonReader JsonReader::at(const char* key) const { return JsonReader(file_, get(key), path(key)); }

JsonReader JsonReader::at(size_t index) const {
    // Testing for an array first keeps size() from being taken of an object or a plain value;
    // those are reported as a missing element too.
    if (!node_.is_array() || index >= node_.size()) fail("[" + std::to_string(index) + "]", "is missing");
    return JsonReader(file_, node_[index], where_ + "[" + std::to_string(index) + "]");
}

size_t JsonReader::size() const {
    if (!node_.is_array()) fail("", "expected an array");
    return node_.size();
}

std::string JsonReader::string(const char* key) const {
    const auto& v = get(key);
    if (!v.is_string()) fail(key, "expected a text");
    return v.get<std::string>();
}

std::string JsonReader::string(const char* key, const std::string& fallback) const {
    // The fallback covers an absent field. One that is present with the wrong type still throws,
    // as in the other getters with a fallback.
    return has(key) ? string(key) : fallback;
}

double JsonReader::number(const char* key) const {
    const auto& v = get(key);
    // Whole numbers pass as well, so 3 and 3.0 read the same here.
    if (!v.is_number()) fail(key, "expected a number");
    double d = v.get<double>();
    if (!std::isfinite(d)) fail(key, "expected a finite number");
    return d;
}

double JsonReader::number(const char* key, double fallback) const { return has(key) ? number(key) : fallback; }

// Both limits are allowed values. NaN would slip through these comparisons, but number(key) has
// refused it already.
double JsonReader::number(const char* key, double min, double max) const {
    double d = number(key);
    if (d < min || d > max)
        fail(key, "expected a number from " + std::to_string(min) + " to " + std::to_string(max) + ", got " +
                      std::to_string(d));
    return d;
}

int JsonReader::integer(const char* key, int min, int max) const {
    const auto& v = get(key);
    // Goes by how the number is written: 3 is accepted and 3.0 is refused.
    if (!v.is_number_integer()) fail(key, "expected a whole number");
    // Read as 64 bits so that a value such as 3000000000 is compared before it is narrowed to int,
    // and the cast below loses nothing.
    auto i = v.get<int64_t>();
    if (i < min || i > max)
        fail(key, "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max) + ", got " +
                      std::to_string(i));
    return static_cast<int>(i);
}

int JsonReader::integer(const char* key, int fallback, int min, int max) const {
    // The range applies to a value from the file; the fallback is returned unchecked.
    return has(key) ? integer(key, min, max) : fallback;
}

bool JsonReader::boolean(const char* key, bool fallback) const {
    if (!has(key)) return fallback;
    const auto& v = get(key);
    // The numbers 0 and 1 are not taken as truth values.
    if (!v.is_boolean()) fail(key, "expected true or false");
    return v.get<bool>();
}

sc::Vec3 JsonReader::vec3(const char* key) const {
    const auto& v = get(key);
    // The size is tested before the elements, so a short array fails without being indexed past
    // its end.
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        fail(key, "expected [x, y, z]");
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

sc::Vec3 JsonReader::vec3(const char* key, sc::Vec3 fallback) const { return has(key) ? vec3(key) : fallback; }

sc::Color JsonReader::color(const char* key) const {
    const auto& v = get(key);
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) fail(key, "expected [r, g, b] or [r, g, b, a] in 0..1");
    // Alpha starts at 1, so [1, 0.5, 0] gives an opaque colour; a fourth element replaces it.
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) fail(key, "expected numbers in 0..1");
        c[i] = v[i].get<float>();
        if (c[i] < 0 || c[i] > 1) fail(key, "expected numbers in 0..1");
    }
    return {c[0], c[1], c[2], c[3]};
}

sc::Color JsonReader::color(const char* key, sc::Color fallback) const { return has(key) ? color(key) : fallback; }

}  // namespace game
