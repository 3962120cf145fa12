#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace game {

// A finished run's medal; the numbers are what the medal keys store.
enum class Medal { None = 0, Bronze = 1, Silver = 2, Gold = 3 };

// The one rule of the medals: a level's author time (the autopilot's run of it) times a
// factor is the slowest time that still earns each medal. The factors come from
// data/medals.json; these defaults are what it ships with.
struct MedalRules {
    double gold = 1.10;
    double silver = 1.30;
    double bronze = 1.60;

    // The slowest finish, in hundredths of a second, that earns `medal` (Bronze..Gold) on a
    // level whose author time is `authorCs`.
    int limit(Medal medal, int authorCs) const;
    // The best medal a finish of `cs` earns; None for no time or no author time.
    Medal medalFor(int cs, int authorCs) const;
    // The medal above `medal` (None above Gold).
    static Medal next(Medal medal);

    // Throws ContentError naming the file and the field: each factor at least 1, and
    // gold <= silver <= bronze.
    static MedalRules read(const std::filesystem::path& file, const nlohmann::json& doc);
    static MedalRules load(const std::filesystem::path& file);
};

// "GOLD", "SILVER", "BRONZE", "" for none.
std::string medalName(Medal medal);

// contentDir/medals.json.
std::filesystem::path medalRulesFile(const std::filesystem::path& contentDir);

}  // namespace game
