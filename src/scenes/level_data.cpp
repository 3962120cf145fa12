/*
 * Turns a mode's JSON level file into level definitions and checks them on the way. loadModeLevels
 * reads the file's header, then each level in order; readPiece reads the level's road pieces and
 * hands their props to readProp, and readOpponent reads the rival of a versus level. Only when a
 * level is complete does checkLevel test it as a whole, since the limits for the start depend on
 * the first piece. Problems are reported through the JsonReader at hand, so that a message belongs
 * to the place in the file being read. The code counts on such a report ending the load.
 */
#include "scenes/level_data.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/json_content.hpp"

namespace game {

namespace {

// JSON numbers are read as double while the definitions hold float; the narrowing is spelled out
// in this one place.
float f(double d) { return static_cast<float>(d); }

// The type picks both the accepted fields and the shape stored in the prop. \"at\" has no fallback
// and must be given; \"offset\" falls back to 0. The shape's own fields fall back to the value a
// fresh definition holds, so the defaults live in the structs and not here.
PropDef readProp(const JsonReader& r) {
    PropDef p;
    std::string type = r.string("type");
    p.at = f(r.number("at"));
    p.offset = f(r.number("offset", 0));
    if (type == "box") {
        r.onlyKnown({"type", "at", "offset", "size"});
        BoxDef b;
        b.size = f(r.number("size", b.size));
        p.shape = b;
    } else if (type == "star") {
        r.onlyKnown({"type", "at", "offset"});
        p.shape = StarDef{};
    } else if (type == "checkPoint") {
        r.onlyKnown({"type", "at", "offset"});
        p.shape = CheckPointDef{};
    } else if (type == "movethepath") {
        r.onlyKnown({"type", "at", "offset", "ahead", "height", "rocks", "laneOffset"});
        MovePathDef m;
        m.ahead = f(r.number("ahead", m.ahead));
        m.height = f(r.number("height", m.height));
        // The last two arguments are the accepted range, the one before them the fallback: 1 to 8
        // rocks.
        m.rocks = r.integer("rocks", m.rocks, 1, 8);
        m.laneOffset = f(r.number("laneOffset", m.laneOffset));
        p.shape = m;
    } else if (type == "hammer") {
        r.onlyKnown({"type", "at", "offset", "speed", "reach", "startYaw"});
        HammerDef h;
        h.speed = f(r.number("speed", h.speed));
        h.reach = f(r.number("reach", h.reach));
        h.startYaw = f(r.number("startYaw", h.startYaw));
        p.shape = h;
    } else if (type == "pendulum") {
        r.onlyKnown({"type", "at", "offset", "speed", "maxLimit", "length"});
        PendulumDef h;
        h.speed = f(r.number("speed", h.speed));
        h.maxLimit = r.integer("maxLimit", h.maxLimit, 10, 89);
        h.length = f(r.number("length", h.length));
        p.shape = h;
    } else if (type == "liftFan") {
        r.onlyKnown({"type", "at", "offset", "speed", "maxLength"});
        LiftFanDef l;
        l.speed = f(r.number("speed", l.speed));
        l.maxLength = r.integer("maxLength", l.maxLength, 2, 20);
        p.shape = l;
    } else if (type == "sweepFan") {
        r.onlyKnown({"type", "at", "offset", "speed", "maxLength"});
        SweepFanDef s;
        s.speed = f(r.number("speed", s.speed));
        s.maxLength = r.integer("maxLength", s.maxLength, 1, 20);
        p.shape = s;
    } else if (type == "rotor") {
        r.onlyKnown({"type", "at", "offset", "speed", "radius"});
        RotorDef s;
        s.speed = f(r.number("speed", s.speed));
        s.radius = f(r.number("radius", s.radius));
        p.shape = s;
    } else if (type == "fanWheel") {
        r.onlyKnown({"type", "at", "offset", "radius"});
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
    // Every piece accepts these five shared fields besides its own, so a new shared field is added
    // here once, and a new field of one kind in that kind's call. The type goes along as context
    // for the check.
    auto common = [&](std::initializer_list<const char*> own) {
        std::vector<const char*> all = {"type", "width", "speed", "lane", "props"};
        all.insert(all.end(), own.begin(), own.end());
        r.onlyKnown(all, type);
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
        // No fallback: a turn must state its angle, while its radius may be left out.
        t.angle = f(r.number("angle"));
        t.radius = f(r.number("radius", t.radius));
        p.shape = t;
    } else if (type == "ramp") {
        common({"length", "rise", "jump"});
        RampDef m;
        m.length = f(r.number("length", m.length));
        m.rise = f(r.number("rise", m.rise));
        // Has to follow the reading of the rise, which decides the fallback: a ramp that climbs
        // counts as a jump unless the file says otherwise, and a flat or descending one does not.
        m.jump = r.boolean("jump", m.rise > 0);
        p.shape = m;
    } else if (type == "gap") {
        common({"length", "drop", "camera"});
        GapDef g;
        g.length = f(r.number("length", g.length));
        g.drop = f(r.number("drop", g.drop));
        // Every jump of a level has its own camera position, placed by the level's designer.
        if (!r.has("camera")) r.fail("camera", "is missing: a gap says where its jump's camera stands");
        JsonReader cam = r.at("camera");
        cam.onlyKnown({"side", "up", "along"});
        JumpShot shot;
        // Within the camera only \"side\" is required; the other two fall back to the JumpShot's
        // own values.
        shot.side = f(cam.number("side"));
        shot.up = f(cam.number("up", shot.up));
        shot.along = f(cam.number("along", shot.along));
        g.camera = shot;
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
        // The fallback depends on the kind, so the kind is settled first: a braking finish keeps
        // the definition's own length, a flight finish gets 40.
        d.length = f(r.number("length", d.kind == FinishKind::Brake ? d.length : 40.0));
        p.shape = d;
    } else {
        r.fail("type", "expected one of: straight, turn, ramp, gap, deck, finish; got \"" + type + "\"");
    }
    p.width = f(r.number("width", p.width));
    // Speed and lane are written only when the file gives them; otherwise the piece keeps what
    // PieceDef starts with, and no number is made up here.
    if (r.has("speed")) p.speed = f(r.number("speed"));
    if (r.has("lane")) p.lane = f(r.number("lane"));
    if (r.has("props")) {
        JsonReader props = r.at("props");
        for (size_t i = 0; i < props.size(); ++i) p.props.push_back(readProp(props.at(i)));
    }
    return p;
}

OpponentDef readOpponent(const JsonReader& r, int carCount) {
    r.onlyKnown({"car", "lane", "pace"});
    OpponentDef o;
    // An index into the cars, counted from 0: with 10 cars, 0 to 9 are accepted.
    o.car = r.integer("car", o.car, 0, carCount - 1);
    o.lane = f(r.number("lane", o.lane));
    // The two numbers are the accepted range, not a fallback, so the pace must be given.
    o.pace = f(r.number("pace", 0.5, 1.5));
    return o;
}

// Reached with the level fully read. The pieces are checked first, because the lines below take
// the front piece and read it as a straight; an empty list or another first shape must have been
// refused by then.
void checkLevel(const JsonReader& where, const LevelDef& level) {
    std::string field;
    std::string problem = validatePieces(level.pieces, field);
    if (!problem.empty()) where.fail(field, problem);
    const auto& first = std::get<StraightDef>(level.pieces.front().shape);
    // With a first straight of 60 m the start may lie from 2 to 50. A straight shorter than 12 m
    // leaves no valid start at all. Writing the test as a negated range also refuses a NaN, which
    // would slip past a plain \"less than or greater than\" test.
    if (!(level.spawnAt >= 2 && level.spawnAt <= first.length - 10))
        where.fail("spawnAt", "expected metres from 2 to " + std::to_string(static_cast<int>(first.length - 10)) +
                                  " (10 m short of the first piece's end)");
    // Half the first piece's width less the 1 m margin: a road 8 wide allows offsets from -3 to 3.
    // The opponent's lane is held to the same limit, measured on the first piece alone. A width
    // below 2 makes this negative, so that even offset 0 is refused.
    float half = level.pieces.front().width / 2 - 1;
    if (!(std::fabs(level.spawnOffset) <= half)) where.fail("spawnOffset", "expected metres within the road, 1 m from its edges");
    if (level.opponent && !(std::fabs(level.opponent->lane) <= half))
        where.fail("opponent.lane", "expected metres within the road, 1 m from its edges");
}

}  // namespace

// Gives 0 for a mode outside 1 to 5. A mode's file must hold exactly this many levels, so a change
// here needs the matching change in the file.
int arenaLevelCount(int mode) {
    static constexpr int counts[] = {15, 10, 10, 15, 15};
    return mode >= 1 && mode <= 5 ? counts[mode - 1] : 0;
}

// Joins what varies by level, the start, with what the whole mode shares, cruise speed and corner
// grip.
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
    root.onlyKnown({"mode", "levelCount", "cruiseSpeed", "cornerGrip", "levels"});
    ModeLevels out;
    // Lower and upper limit are the same, so the file must name the very mode it is loaded for;
    // mode3.json loaded as mode 3 has to say 3.
    out.mode = root.integer("mode", mode, mode);
    int count = arenaLevelCount(mode);
    // Read only for the check; the value is not needed, since it can only equal the count.
    root.integer("levelCount", count, count);
    // The ranged read takes no fallback, hence the test for the field first. An absent cruise
    // speed keeps the ModeLevels default, which is not held against 8 to 45.
    out.cruiseSpeed = f(root.has("cruiseSpeed") ? root.number("cruiseSpeed", 8, 45) : out.cruiseSpeed);
    out.cornerGrip = f(root.has("cornerGrip") ? root.number("cornerGrip", 1, 12) : out.cornerGrip);

    JsonReader levels = root.at("levels");
    if (!levels.node().is_array() || levels.size() != static_cast<size_t>(count))
        root.fail("levels", "expected " + std::to_string(count) + " levels (the mode's level count), got " +
                                (levels.node().is_array() ? std::to_string(levels.size()) : std::string("no list")));
    for (size_t i = 0; i < levels.size(); ++i) {
        JsonReader l = levels.at(i);
        l.onlyKnown({"name", "spawnAt", "spawnOffset", "opponent", "pieces"});
        LevelDef level;
        // The number comes from the position in the list, starting at 1, so reordering the file
        // renumbers its levels.
        level.number = static_cast<int>(i) + 1;
        level.name = l.string("name");
        level.spawnAt = f(l.number("spawnAt", level.spawnAt));
        level.spawnOffset = f(l.number("spawnOffset", level.spawnOffset));
        JsonReader pieces = l.at("pieces");
        for (size_t j = 0; j < pieces.size(); ++j) level.pieces.push_back(readPiece(pieces.at(j)));
        if (l.has("opponent")) {
            // An opponent is tied to mode 2 both ways: present in another mode or absent in mode
            // 2, it is an error.
            if (mode != 2) l.fail("opponent", "only the versus levels of mode 2 have an opponent");
            level.opponent = readOpponent(l.at("opponent"), carCount);
        } else if (mode == 2) {
            l.fail("opponent", "is missing: every level of mode 2 races an opponent");
        }
        checkLevel(l, level);
        out.levels.push_back(std::move(level));
    }
    return out;
}

}  // namespace game

namespace game {

// Makes the file-local reader available to other code for a single piece. The level-wide checks of
// checkLevel are not part of it, so a caller that assembles pieces has to validate the list
// itself.
PieceDef readLevelPiece(const JsonReader& r) { return readPiece(r); }

}  // namespace game
