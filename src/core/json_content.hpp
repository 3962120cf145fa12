#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/content_error.hpp"
#include "platform/math.hpp"

namespace game {

// Helpers for reading content files with errors that say exactly what is wrong.
class JsonReader {
public:
    // Parses the file; throws ContentError when it is missing or not JSON.
    static nlohmann::json parseFile(const std::filesystem::path& file);

    // `where` is empty for the root of a document.
    JsonReader(const std::filesystem::path& file, const nlohmann::json& node, std::string where)
        : file_(file), node_(node), where_(std::move(where)) {}

    const nlohmann::json& node() const { return node_; }
    // Also false when the node is not an object. A key holding null counts as present.
    bool has(const char* key) const { return node_.is_object() && node_.contains(key); }
    JsonReader at(const char* key) const;
    JsonReader at(size_t index) const;
    size_t size() const;

    std::string string(const char* key) const;
    std::string string(const char* key, const std::string& fallback) const;
    double number(const char* key) const;
    double number(const char* key, double fallback) const;
    double number(const char* key, double min, double max) const;
    int integer(const char* key, int min, int max) const;
    int integer(const char* key, int fallback, int min, int max) const;
    bool boolean(const char* key, bool fallback) const;
    sc::Vec3 vec3(const char* key) const;
    sc::Vec3 vec3(const char* key, sc::Vec3 fallback) const;
    sc::Color color(const char* key) const;
    sc::Color color(const char* key, sc::Color fallback) const;

    [[noreturn]] void fail(const std::string& field, const std::string& problem) const;
    // Refuses fields the format does not know, so a misspelt field is an error, not a
    // default: the message lists the known ones (`what` names the element, "for a ramp").
    void onlyKnown(const std::vector<const char*>& known, const std::string& what = {}) const;
    std::string path(const std::string& field) const {
        if (field.empty()) return where_;
        if (where_.empty()) return field;
        return field.front() == '[' ? where_ + field : where_ + "." + field;
    }

private:
    const nlohmann::json& get(const char* key) const;
    std::filesystem::path file_;
    // A reference, unlike the copied file path: keep the result of parseFile in a variable instead
    // of passing it in as a temporary.
    const nlohmann::json& node_;
    std::string where_;
};

}  // namespace game
