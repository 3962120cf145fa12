/*
 * Turns the roster's JSON file into CarSpec values in file order, with JsonReader checking the
 * fields, so the first bad one ends the load with an exception and no partial roster comes back.
 */
#include "core/car_roster.hpp"

#include "core/json_content.hpp"

namespace game {

CarRoster CarRoster::load(const std::filesystem::path& file) {
    nlohmann::json doc = JsonReader::parseFile(file);
    JsonReader root(file, doc, "");
    JsonReader list = root.at("cars");
    CarRoster roster;
    if (list.size() == 0) list.fail("", "needs at least one car");
    for (size_t i = 0; i < list.size(); ++i) {
        JsonReader c = list.at(i);
        CarSpec s;
        s.name = c.string("name");
        s.color = c.color("color");
        s.price = c.integer("price", 0, 100000000);
        JsonReader specs = c.at("specs");
        s.acceleration = static_cast<float>(specs.number("acceleration", 0, 100));
        s.speed = static_cast<float>(specs.number("speed", 0, 100));
        s.handling = static_cast<float>(specs.number("handling", 0, 100));
        s.brake = static_cast<float>(specs.number("brake", 0, 100));
        // Only its being an object is checked here, not its fields. The next line copies it
        // because `doc` ends with this call.
        if (!c.at("tuning").node().is_object()) c.fail("tuning", "expected an object");
        s.tuning = c.at("tuning").node();
        roster.cars.push_back(std::move(s));
    }
    // front() relies on the empty list having been refused above.
    if (roster.cars.front().price != 0) list.at(size_t{0}).fail("price", "the first car must be free (0)");
    return roster;
}

}  // namespace game
