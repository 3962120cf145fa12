#include "scenes/level_data.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/json_content.hpp"
#include "platform/random.hpp"

namespace game {

namespace {

// Refuses fields the format does not know, so a misspelt field is an error, not a default.
void onlyKnown(const JsonReader& r, const std::vector<const char*>& known, const std::string& what = {}) {
    if (!r.node().is_object()) r.fail("", "expected an object");
    for (const auto& item : r.node().items()) {
        if (std::any_of(known.begin(), known.end(), [&](const char* k) { return item.key() == k; })) continue;
        std::string list;
        for (const char* k : known) list += std::string(list.empty() ? "" : ", ") + k;
        r.fail(item.key(), "unknown field" + (what.empty() ? "" : " for a " + what) + "; expected one of: " + list);
    }
}

float f(double d) { return static_cast<float>(d); }

PropDef readProp(const JsonReader& r) {
    PropDef p;
    std::string type = r.string("type");
    p.at = f(r.number("at"));
    p.offset = f(r.number("offset", 0));
    if (type == "box") {
        onlyKnown(r, {"type", "at", "offset", "size"});
        BoxDef b;
        b.size = f(r.number("size", b.size));
        p.shape = b;
    } else if (type == "star") {
        onlyKnown(r, {"type", "at", "offset"});
        p.shape = StarDef{};
    } else if (type == "checkPoint") {
        onlyKnown(r, {"type", "at", "offset"});
        p.shape = CheckPointDef{};
    } else if (type == "movethepath") {
        onlyKnown(r, {"type", "at", "offset", "ahead", "height", "rocks", "laneOffset"});
        MovePathDef m;
        m.ahead = f(r.number("ahead", m.ahead));
        m.height = f(r.number("height", m.height));
        m.rocks = r.integer("rocks", m.rocks, 1, 8);
        m.laneOffset = f(r.number("laneOffset", m.laneOffset));
        p.shape = m;
    } else if (type == "hammer") {
        onlyKnown(r, {"type", "at", "offset", "speed", "reach", "startYaw"});
        HammerDef h;
        h.speed = f(r.number("speed", h.speed));
        h.reach = f(r.number("reach", h.reach));
        h.startYaw = f(r.number("startYaw", h.startYaw));
        p.shape = h;
    } else if (type == "pendulum") {
        onlyKnown(r, {"type", "at", "offset", "speed", "maxLimit", "length"});
        PendulumDef h;
        h.speed = f(r.number("speed", h.speed));
        h.maxLimit = r.integer("maxLimit", h.maxLimit, 10, 89);
        h.length = f(r.number("length", h.length));
        p.shape = h;
    } else if (type == "liftFan") {
        onlyKnown(r, {"type", "at", "offset", "speed", "maxLength"});
        LiftFanDef l;
        l.speed = f(r.number("speed", l.speed));
        l.maxLength = r.integer("maxLength", l.maxLength, 2, 20);
        p.shape = l;
    } else if (type == "sweepFan") {
        onlyKnown(r, {"type", "at", "offset", "speed", "maxLength"});
        SweepFanDef s;
        s.speed = f(r.number("speed", s.speed));
        s.maxLength = r.integer("maxLength", s.maxLength, 1, 20);
        p.shape = s;
    } else if (type == "rotor") {
        onlyKnown(r, {"type", "at", "offset", "speed", "radius"});
        RotorDef s;
        s.speed = f(r.number("speed", s.speed));
        s.radius = f(r.number("radius", s.radius));
        p.shape = s;
    } else if (type == "fanWheel") {
        onlyKnown(r, {"type", "at", "offset", "radius"});
        FanWheelDef s;
        s.radius = f(r.number("radius", s.radius));
        p.shape = s;
    } else {
        r.fail("type",
               "expected one of: box, star, checkPoint, movethepath, hammer, pendulum, liftFan, sweepFan, rotor, fanWheel; "
               "got \"" + type + "\"");
    }
    return p;
}

PieceDef readPiece(const JsonReader& r) {
    PieceDef p;
    std::string type = r.string("type");
    auto common = [&](std::initializer_list<const char*> own) {
        std::vector<const char*> all = {"type", "width", "speed", "lane", "props"};
        all.insert(all.end(), own.begin(), own.end());
        onlyKnown(r, all, type);
    };
    if (!r.node().is_object()) r.fail("", "expected an object");
    if (type == "straight") {
        common({"length"});
        StraightDef s;
        s.length = f(r.number("length", s.length));
        p.shape = s;
    } else if (type == "turn") {
        common({"angle", "radius"});
        TurnDef t;
        t.angle = f(r.number("angle"));
        t.radius = f(r.number("radius", t.radius));
        p.shape = t;
    } else if (type == "ramp") {
        common({"length", "rise", "jump"});
        RampDef m;
        m.length = f(r.number("length", m.length));
        m.rise = f(r.number("rise", m.rise));
        m.jump = r.boolean("jump", m.rise > 0);
        p.shape = m;
    } else if (type == "gap") {
        common({"length", "drop"});
        GapDef g;
        g.length = f(r.number("length", g.length));
        g.drop = f(r.number("drop", g.drop));
        p.shape = g;
    } else if (type == "deck") {
        common({"length"});
        DeckDef d;
        d.length = f(r.number("length", d.length));
        p.shape = d;
    } else if (type == "finish") {
        common({"kind", "length"});
        FinishDef d;
        std::string kind = r.string("kind", "Finish");
        if (kind == "Finish")
            d.kind = FinishKind::Brake;
        else if (kind == "finish2")
            d.kind = FinishKind::Flight;
        else
            r.fail("kind", "expected \"Finish\" (braking stop) or \"finish2\" (camera flight); got \"" + kind + "\"");
        d.length = f(r.number("length", d.kind == FinishKind::Brake ? d.length : 40.0));
        p.shape = d;
    } else {
        r.fail("type", "expected one of: straight, turn, ramp, gap, deck, finish; got \"" + type + "\"");
    }
    p.width = f(r.number("width", p.width));
    if (r.has("speed")) p.speed = f(r.number("speed"));
    if (r.has("lane")) p.lane = f(r.number("lane"));
    if (r.has("props")) {
        JsonReader props = r.at("props");
        for (size_t i = 0; i < props.size(); ++i) p.props.push_back(readProp(props.at(i)));
    }
    return p;
}

OpponentDef readOpponent(const JsonReader& r, int carCount) {
    onlyKnown(r, {"car", "lane", "pace"});
    OpponentDef o;
    o.car = r.integer("car", o.car, 0, carCount - 1);
    o.lane = f(r.number("lane", o.lane));
    o.pace = f(r.number("pace", 0.5, 1.5));
    return o;
}

GeneratorDef readGenerator(const JsonReader& r) {
    onlyKnown(r, {"seed", "finish", "hazards", "turns", "maxGap", "pace"});
    GeneratorDef g;
    g.seed = static_cast<unsigned>(r.integer("seed", 0, 1 << 30));
    std::string finish = r.string("finish", "Finish");
    if (finish == "Finish")
        g.finish = GeneratorDef::Finish::Brake;
    else if (finish == "finish2")
        g.finish = GeneratorDef::Finish::Flight;
    else if (finish == "alternate")
        g.finish = GeneratorDef::Finish::Alternate;
    else
        r.fail("finish", "expected \"Finish\", \"finish2\" or \"alternate\"; got \"" + finish + "\"");
    if (r.has("hazards")) {
        JsonReader list = r.at("hazards");
        for (size_t i = 0; i < list.size(); ++i) {
            const auto& n = list.at(i).node();
            static const char* kinds[] = {"hammer", "pendulum", "liftFan", "sweepFan", "rotor"};
            if (!n.is_string() || std::none_of(std::begin(kinds), std::end(kinds), [&](const char* k) { return n == k; }))
                r.fail("hazards[" + std::to_string(i) + "]", "expected one of: hammer, pendulum, liftFan, sweepFan, rotor");
            g.hazards.push_back(n.get<std::string>());
        }
    }
    g.turns = r.boolean("turns", g.turns);
    g.maxGap = f(r.has("maxGap") ? r.number("maxGap", 6, 24) : g.maxGap);
    if (r.has("pace")) {
        JsonReader pace = r.at("pace");
        if (pace.size() != 2) r.fail("pace", "expected [first level, last level]");
        const auto& a = pace.node()[0];
        const auto& b = pace.node()[1];
        if (!a.is_number() || !b.is_number() || a.get<double>() < 0.5 || a.get<double>() > 1.5 ||
            b.get<double>() < 0.5 || b.get<double>() > 1.5)
            r.fail("pace", "expected two numbers from 0.5 to 1.5");
        g.paceFrom = a.get<float>();
        g.paceTo = b.get<float>();
    }
    return g;
}

void checkLevel(const JsonReader& where, const LevelDef& level) {
    std::string field;
    std::string problem = validatePieces(level.pieces, field);
    if (!problem.empty()) where.fail(field, problem);
    const auto& first = std::get<StraightDef>(level.pieces.front().shape);
    if (!(level.spawnAt >= 2 && level.spawnAt <= first.length - 10))
        where.fail("spawnAt", "expected metres from 2 to " + std::to_string(static_cast<int>(first.length - 10)) +
                                  " (10 m short of the first piece's end)");
    float half = level.pieces.front().width / 2 - 1;
    if (!(std::fabs(level.spawnOffset) <= half)) where.fail("spawnOffset", "expected metres within the road, 1 m from its edges");
    if (level.opponent && !(std::fabs(level.opponent->lane) <= half))
        where.fail("opponent.lane", "expected metres within the road, 1 m from its edges");
}

}  // namespace

int arenaLevelCount(int mode) {
    static constexpr int counts[] = {15, 10, 10, 15, 15};
    return mode >= 1 && mode <= 5 ? counts[mode - 1] : 0;
}

LayoutOptions ModeLevels::layoutOptions(const LevelDef& level) const {
    LayoutOptions o;
    o.spawnAt = level.spawnAt;
    o.spawnOffset = level.spawnOffset;
    o.cruiseSpeed = cruiseSpeed;
    o.cornerGrip = cornerGrip;
    return o;
}

std::filesystem::path modeLevelsFile(const std::filesystem::path& contentDir, int mode) {
    return contentDir / "levels" / ("mode" + std::to_string(mode) + ".json");
}

ModeLevels loadModeLevels(const std::filesystem::path& file, int mode, int carCount) {
    nlohmann::json doc = JsonReader::parseFile(file);
    JsonReader root(file, doc, "");
    onlyKnown(root, {"mode", "levelCount", "cruiseSpeed", "cornerGrip", "levels", "generator"});
    ModeLevels out;
    out.mode = root.integer("mode", mode, mode);
    int count = arenaLevelCount(mode);
    root.integer("levelCount", count, count);
    out.cruiseSpeed = f(root.has("cruiseSpeed") ? root.number("cruiseSpeed", 8, 45) : out.cruiseSpeed);
    out.cornerGrip = f(root.has("cornerGrip") ? root.number("cornerGrip", 1, 12) : out.cornerGrip);
    out.generator = readGenerator(root.at("generator"));

    JsonReader levels = root.at("levels");
    if (levels.size() > static_cast<size_t>(count))
        root.fail("levels", "expected at most " + std::to_string(count) + " levels (the mode's level count)");
    for (size_t i = 0; i < levels.size(); ++i) {
        JsonReader l = levels.at(i);
        onlyKnown(l, {"name", "spawnAt", "spawnOffset", "opponent", "pieces"});
        LevelDef level;
        level.number = static_cast<int>(i) + 1;
        level.name = l.string("name");
        level.spawnAt = f(l.number("spawnAt", level.spawnAt));
        level.spawnOffset = f(l.number("spawnOffset", level.spawnOffset));
        JsonReader pieces = l.at("pieces");
        for (size_t j = 0; j < pieces.size(); ++j) level.pieces.push_back(readPiece(pieces.at(j)));
        if (l.has("opponent")) {
            if (mode != 2) l.fail("opponent", "only the versus levels of mode 2 have an opponent");
            level.opponent = readOpponent(l.at("opponent"), carCount);
        } else if (mode == 2) {
            l.fail("opponent", "is missing: every level of mode 2 races an opponent");
        }
        checkLevel(l, level);
        out.levels.push_back(std::move(level));
    }
    for (int n = static_cast<int>(out.levels.size()) + 1; n <= count; ++n) {
        LevelDef level = generateLevel(mode, n, out.generator, carCount);
        std::string field;
        // A generated level that does not validate is a fault of the generator, reported
        // against the generator settings that produced it.
        std::string problem = validatePieces(level.pieces, field);
        if (!problem.empty())
            root.fail("generator", "level " + std::to_string(n) + " came out invalid (" + field + ": " + problem + ")");
        out.levels.push_back(std::move(level));
    }
    return out;
}

LevelDef generateLevel(int mode, int number, const GeneratorDef& gen, int carCount) {
    sc::Random rng(static_cast<uint64_t>(gen.seed) * 1000003ull + static_cast<uint64_t>(mode) * 101ull +
                   static_cast<uint64_t>(number));
    int count = std::max(arenaLevelCount(mode), 2);
    float difficulty = std::clamp(static_cast<float>(number - 1) / static_cast<float>(count - 1), 0.0f, 1.0f);

    LevelDef level;
    level.number = number;
    level.generated = true;
    level.name = "Arena " + std::to_string(mode) + "-" + std::to_string(number);
    if (mode == 2) {
        OpponentDef o;
        o.car = carCount > 1 ? 1 + (number - 1) % (carCount - 1) : 0;
        o.lane = -3;
        o.pace = gen.paceFrom + (gen.paceTo - gen.paceFrom) * difficulty;
        level.opponent = o;
        level.spawnOffset = 3;
    }

    auto straight = [](float length) {
        PieceDef p;
        p.shape = StraightDef{length};
        return p;
    };
    auto star = [](float at, float offset) { return PropDef{StarDef{}, at, offset}; };

    PieceDef start = straight(70);
    start.props.push_back(star(40, level.spawnOffset));
    start.props.push_back(star(55, level.spawnOffset));
    level.pieces.push_back(start);

    float height = 0;
    int sections = 2 + number / 3;
    bool hazardsAllowed = !gen.hazards.empty();
    int lastKind = -1;
    for (int s = 0; s < sections; ++s) {
        // Jumps are the heart of a stunt level: every other section at least.
        int kind;
        if (s % 2 == 0)
            kind = 0;
        else {
            kind = rng.range(1, 5);
            if (kind == 1 && !gen.turns) kind = 3;
            if (kind == 2 && !hazardsAllowed) kind = 3;
            if (kind == lastKind) kind = kind == 3 ? 4 : 3;
            // A race keeps both cars in their own lanes: no lane changes, no rocks.
            if (level.opponent && kind == 4) kind = 3;
        }
        lastKind = kind;
        switch (kind) {
            case 0: {  // a jump: ramp, gap, deck, and a way down when the track is high
                float gapLength = 6 + (gen.maxGap - 6) * difficulty + rng.range(0.0f, 2.0f);
                gapLength = std::min(gapLength, gen.maxGap);
                PieceDef ramp;
                ramp.shape = RampDef{14, 2.5f + rng.range(0.0f, 1.0f), true};
                PieceDef gap;
                float drop = height > 2 && rng.range(0, 2) == 0 ? std::min(height, 2.0f) : 0.0f;
                gap.shape = GapDef{gapLength, drop};
                PieceDef deck;
                deck.shape = DeckDef{50};
                deck.props.push_back(star(30, level.spawnOffset));
                height += std::get<RampDef>(ramp.shape).rise - drop;
                level.pieces.push_back(ramp);
                level.pieces.push_back(gap);
                level.pieces.push_back(deck);
                if (height > 5) {
                    PieceDef down;
                    down.shape = RampDef{20, -std::min(height, 4.0f), false};
                    height -= std::min(height, 4.0f);
                    level.pieces.push_back(down);
                }
                // The next jump needs a run-up.
                level.pieces.push_back(straight(60));
                break;
            }
            case 1: {  // a bend
                float angle = (25 + 50 * difficulty + rng.range(0.0f, 15.0f)) * (rng.range(0, 2) == 0 ? 1.0f : -1.0f);
                PieceDef turn;
                turn.shape = TurnDef{angle, 40 - 10 * difficulty};
                level.pieces.push_back(turn);
                level.pieces.push_back(straight(60));
                break;
            }
            case 2: {  // a hazard in one lane; the route keeps to the other
                const std::string& h = gen.hazards[static_cast<size_t>(rng.range(0, static_cast<int>(gen.hazards.size())))];
                PieceDef p = straight(60);
                float side = rng.range(0, 2) == 0 ? 1.0f : -1.0f;
                if (h == "hammer") {
                    p.props.push_back(PropDef{HammerDef{}, 30, side * p.width / 2});
                    p.lane = -side * 3.5f;
                } else if (h == "pendulum") {
                    p.props.push_back(PropDef{PendulumDef{}, 30, 0});
                    p.lane = 3.5f;
                } else if (h == "liftFan") {
                    p.props.push_back(PropDef{LiftFanDef{}, 30, side * 3});
                    p.lane = -side * 3.5f;
                } else if (h == "sweepFan") {
                    p.props.push_back(PropDef{SweepFanDef{}, 30, 0});
                    p.lane = -3.5f;
                } else {
                    p.props.push_back(PropDef{RotorDef{}, 30, side * p.width / 2});
                    p.lane = -side * 3.5f;
                }
                p.props.push_back(PropDef{CheckPointDef{}, 55, 0});
                level.pieces.push_back(p);
                level.pieces.push_back(straight(40));
                break;
            }
            case 3: {  // loose boxes and stars on the line
                PieceDef p = straight(60);
                p.props.push_back(PropDef{BoxDef{}, 20, level.spawnOffset});
                p.props.push_back(PropDef{BoxDef{}, 21.5f, level.spawnOffset + 1.4f});
                p.props.push_back(star(35, level.spawnOffset));
                p.props.push_back(PropDef{CheckPointDef{}, 50, 0});
                level.pieces.push_back(p);
                break;
            }
            default: {  // a path volume that drops rocks into the other lane
                PieceDef p = straight(100);
                p.props.push_back(PropDef{MovePathDef{60, 10, 3, 3}, 15, 0});
                p.props.push_back(PropDef{FanWheelDef{}, 50, -p.width / 2});
                p.lane = -3.5f;
                level.pieces.push_back(p);
                break;
            }
        }
    }

    PieceDef finish;
    FinishDef fin;
    bool flight = gen.finish == GeneratorDef::Finish::Flight ||
                  (gen.finish == GeneratorDef::Finish::Alternate && number % 2 == 0);
    fin.kind = flight ? FinishKind::Flight : FinishKind::Brake;
    fin.length = flight ? 40 : 110;
    finish.shape = fin;
    level.pieces.push_back(finish);
    return level;
}

}  // namespace game
