/*
 * Reads the stunt tuning from JSON, checking the field names of each object before taking its
 * values with their allowed ranges. A successful read assigns every rule, so the defaults in the
 * struct apply only where no file was read.
 */
#include "stunts/stunt_rules.hpp"

#include <initializer_list>
#include <string>

#include "core/json_content.hpp"

namespace game {
namespace {

// Upper limit for a single point value. A triple flip at this limit is 3,000,000, still far inside
// an int.
constexpr int kMaxPoints = 1'000'000;

// Looks only at the object's direct keys, so each nested object needs its own call. A new rule
// must be added to the matching list as well as read below, or files that use it are refused.
void refuseUnknown(const JsonReader& r, std::initializer_list<const char*> known) {
    if (!r.node().is_object()) r.fail("", "expected an object");
    for (const auto& [key, value] : r.node().items()) {
        bool ok = false;
        for (const char* k : known) ok = ok || key == k;
        if (!ok) r.fail(key, "unknown field");
    }
}

}  // namespace

std::filesystem::path stuntRulesFile(const std::filesystem::path& contentDir) { return contentDir / "stunts.json"; }

StuntRules StuntRules::read(const std::filesystem::path& file, const nlohmann::json& doc) {
    JsonReader root(file, doc, "");
    refuseUnknown(root, {"points", "minAirSeconds", "cleanLandingSeconds", "uprightDegrees", "nearMissMetres",
                         "calloutSeconds"});
    StuntRules s;
    JsonReader p = root.at("points");
    refuseUnknown(p, {"airPerSecond", "jumpPerMetre", "flip", "roll", "spin", "cleanLanding", "nearMiss", "star"});
    s.points.airPerSecond = p.integer("airPerSecond", 0, kMaxPoints);
    s.points.jumpPerMetre = p.integer("jumpPerMetre", 0, kMaxPoints);
    s.points.flip = p.integer("flip", 0, kMaxPoints);
    s.points.roll = p.integer("roll", 0, kMaxPoints);
    s.points.spin = p.integer("spin", 0, kMaxPoints);
    s.points.cleanLanding = p.integer("cleanLanding", 0, kMaxPoints);
    s.points.nearMiss = p.integer("nearMiss", 0, kMaxPoints);
    s.points.star = p.integer("star", 0, kMaxPoints);
    s.minAirSeconds = static_cast<float>(root.number("minAirSeconds", 0.02, 60));
    s.cleanLandingSeconds = static_cast<float>(root.number("cleanLandingSeconds", 0, 10));
    // This angle also decides how far short of a full turn still counts. Even at 90, a jump with
    // no rotation gives (0 + 90) / 360 = 0 turns.
    s.uprightDegrees = static_cast<float>(root.number("uprightDegrees", 0, 90));
    s.nearMissMetres = static_cast<float>(root.number("nearMissMetres", 0.05, 10));
    s.calloutSeconds = static_cast<float>(root.number("calloutSeconds", 0.1, 10));
    return s;
}

// Parsing is kept apart from checking, so read() also works on a document already in memory.
StuntRules StuntRules::load(const std::filesystem::path& file) { return read(file, JsonReader::parseFile(file)); }

}  // namespace game
