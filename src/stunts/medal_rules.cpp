/*
 * Turns a level's author time and three factors into medals. Factors come from a JSON file through
 * load and read, which reject a bad file before medalFor or limit can use them; the rest are pure
 * lookups.
 */
#include "stunts/medal_rules.hpp"

#include <cmath>
#include <limits>

#include "core/json_content.hpp"

namespace game {

std::filesystem::path medalRulesFile(const std::filesystem::path& contentDir) { return contentDir / "medals.json"; }

// Rounds to the nearest hundredth: an author time of 2001 at 1.10 gives 2201.1, so 2201 still
// earns gold. A medal other than Gold or Silver takes the bronze factor.
int MedalRules::limit(Medal medal, int authorCs) const {
    const double factor = medal == Medal::Gold ? gold : medal == Medal::Silver ? silver : bronze;
    const double cs = std::round(static_cast<double>(authorCs) * factor);
    // Capped before the cast, since converting a double beyond int's range is undefined.
    return static_cast<int>(std::fmin(cs, std::numeric_limits<int32_t>::max()));
}

Medal MedalRules::medalFor(int cs, int authorCs) const {
    if (cs <= 0 || authorCs <= 0) return Medal::None;
    // Best medal first, so where two factors are equal the higher medal wins.
    for (Medal m : {Medal::Gold, Medal::Silver, Medal::Bronze})
        if (cs <= limit(m, authorCs)) return m;
    return Medal::None;
}

Medal MedalRules::next(Medal medal) {
    switch (medal) {
        case Medal::None: return Medal::Bronze;
        case Medal::Bronze: return Medal::Silver;
        case Medal::Silver: return Medal::Gold;
        case Medal::Gold: return Medal::None;
    }
    return Medal::None;
}

MedalRules MedalRules::read(const std::filesystem::path& file, const nlohmann::json& doc) {
    JsonReader root(file, doc, "");
    if (!doc.is_object()) root.fail("", "expected an object");
    for (const auto& [key, value] : doc.items())
        if (key != "gold" && key != "silver" && key != "bronze") root.fail(key, "unknown field");
    MedalRules m;
    m.gold = root.number("gold", 1, 10);
    m.silver = root.number("silver", 1, 10);
    m.bronze = root.number("bronze", 1, 10);
    // Limits must not shrink from gold to bronze, or medalFor's gold-first search would misjudge.
    if (m.silver < m.gold) root.fail("silver", "expected a factor no smaller than gold's");
    if (m.bronze < m.silver) root.fail("bronze", "expected a factor no smaller than silver's");
    return m;
}

MedalRules MedalRules::load(const std::filesystem::path& file) { return read(file, JsonReader::parseFile(file)); }

std::string medalName(Medal medal) {
    switch (medal) {
        case Medal::Gold: return "GOLD";
        case Medal::Silver: return "SILVER";
        case Medal::Bronze: return "BRONZE";
        case Medal::None: break;
    }
    return "";
}

}  // namespace game
