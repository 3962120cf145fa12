/*
 * Converts a player's level between JSON text and a UserLevel. Reading passes through ever
 * narrower checks: readUserLevel looks at the file itself, parseUserLevel at text size, nesting,
 * syntax and the magnitude of numbers, and readLevel at each field. The field readers report a
 * ContentError that knows only its field path; parseUserLevel looks that path up in the text and
 * rethrows it as a LevelFileError with a line. Writing goes the other way through userLevelText,
 * which passes floats through tidy so that they keep their value and stay short.
 */
#include "editor/user_level.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/json_content.hpp"
#include "core/json_depth.hpp"
#include "core/json_locate.hpp"
#include "scenes/level_data.hpp"

namespace game {
namespace {

using Json = nlohmann::ordered_json;

// No length, speed or coordinate of a level comes near this; a number past it is hostile
// or a slip, and would only turn into infinities in the layout.
constexpr double kMaxMagnitude = 1e5;

// These two spellings have to match the ones readLevel compares with, or a saved level would be
// refused when it is opened again.
const char* kindName(LevelKind k) { return k == LevelKind::Timed ? "timed" : "arena"; }

// Floats as their shortest decimal form, so a file reads back to the same floats; whole
// numbers without a fraction ("60", not "60.0"), as a person writes them.
Json tidy(float v) {
    // Negative zero equals 0 too, so both zeros are written as a plain 0.
    if (v == 0) return 0;
    // The bound keeps the cast well inside int64_t and turns infinity away; NaN already fails the
    // comparison with its own rounding.
    if (v == std::round(v) && std::fabs(v) < 1e9f) return static_cast<int64_t>(v);
    char buffer[32];
    // Widening the float directly would show its binary error: 0.1f as a double prints as
    // 0.10000000149011612. Its shortest text is "0.1", and reading that as a double gives a number
    // that prints as 0.1 again. to_chars writes no terminator, so the next line adds the one
    // strtod needs.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    *r.ptr = '\0';
    return std::strtod(buffer, nullptr);
}


// The first number of the document beyond kMaxMagnitude, by path, or empty.
std::string hugeNumber(const nlohmann::json& node, const std::string& path) {
    // The limit itself passes: 100000 is accepted, 100000.5 is not. The recursion goes as deep as
    // the document nests, so parseUserLevel checks the depth before it calls this.
    if (node.is_number()) return std::fabs(node.get<double>()) > kMaxMagnitude ? (path.empty() ? "(the file)" : path) : "";
    if (node.is_object()) {
        // Paths grow as "pieces[3].length", the form lineOfField is given later. This json type
        // keeps its keys sorted, so of several offending fields in one object the first by name is
        // reported, not the first in the file.
        for (const auto& item : node.items())
            if (std::string p = hugeNumber(item.value(), path.empty() ? item.key() : path + "." + item.key()); !p.empty())
                return p;
    } else if (node.is_array()) {
        for (size_t i = 0; i < node.size(); ++i)
            if (std::string p = hugeNumber(node[i], path + "[" + std::to_string(i) + "]"); !p.empty()) return p;
    }
    return {};
}

// Each time read becomes the lower bound of the next, so the four reads have to stay in this
// order: time, gold, silver, bronze. With a time of 40 and a gold of 44, silver is read with 44 as
// its minimum.
AuthorRun readAuthor(const JsonReader& r, int carCount) {
    r.onlyKnown({"time", "car", "medals", "path"});
    AuthorRun a;
    a.time = static_cast<float>(r.number("time", 0.5, 3600));
    a.car = r.integer("car", 0, carCount - 1);
    JsonReader m = r.at("medals");
    m.onlyKnown({"gold", "silver", "bronze"});
    a.medals.gold = static_cast<float>(m.number("gold", a.time, 3600 * 2));
    a.medals.silver = static_cast<float>(m.number("silver", a.medals.gold, 3600 * 2));
    a.medals.bronze = static_cast<float>(m.number("bronze", a.medals.silver, 3600 * 2));
    if (r.has("path")) {
        JsonReader path = r.at("path");
        // Counted before the loop, so an oversized path is refused without copying a point.
        if (path.size() > kMaxAuthorPathPoints)
            r.fail("path", "expected at most " + std::to_string(kMaxAuthorPathPoints) + " points");
        for (size_t i = 0; i < path.size(); ++i) {
            // The types are checked by hand because get<float>() on anything but a number throws
            // the JSON library's own exception, and parseUserLevel catches only ContentError
            // around the field readers.
            const nlohmann::json& p = path.at(i).node();
            if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() || !p[2].is_number())
                path.at(i).fail("", "expected [x, y, z] in metres");
            a.path.push_back({p[0].get<float>(), p[1].get<float>(), p[2].get<float>()});
        }
    }
    return a;
}

// Begins with a default UserLevel and overwrites what the file gives, so an optional field that is
// left out keeps the value a new level has. An unknown key is refused up front, which catches a
// misspelt optional field that would otherwise be ignored silently.
UserLevel readLevel(const JsonReader& r, int carCount) {
    r.onlyKnown({"name", "kind", "car", "sky", "levelTime", "spawnAt", "spawnOffset", "cruiseSpeed", "cornerGrip",
                  "pieces", "author"});
    UserLevel level;
    level.name = r.string("name");
    if (std::string problem = levelNameProblem(level.name); !problem.empty()) r.fail("name", problem);
    const std::string kind = r.string("kind", "arena");
    if (kind == "arena")
        level.kind = LevelKind::Arena;
    else if (kind == "timed")
        level.kind = LevelKind::Timed;
    else
        r.fail("kind", "expected \"arena\" or \"timed\"");
    // Indices are 0-based: with a roster of 5 cars, 0 to 4 are accepted.
    level.car = r.has("car") ? r.integer("car", 0, carCount - 1) : 0;
    level.sky = r.string("sky", level.sky);
    const auto& skies = levelSkyNames();
    if (std::find(skies.begin(), skies.end(), level.sky) == skies.end()) {
        std::string list;
        // The message lists the names from levelSkyNames, so it stays right when a sky is added
        // there.
        for (const std::string& s : skies) list += (list.empty() ? "" : ", ") + s;
        r.fail("sky", "expected one of: " + list);
    }
    // Reading 0 gives the same level as leaving the field out, and userLevelText omits it in that
    // case.
    if (r.has("levelTime")) level.levelTime = static_cast<float>(r.number("levelTime", 0, 600));
    // No range is given for the two spawn numbers; what bounds them is the magnitude check
    // parseUserLevel makes beforehand.
    level.spawnAt = static_cast<float>(r.number("spawnAt", level.spawnAt));
    level.spawnOffset = static_cast<float>(r.number("spawnOffset", level.spawnOffset));
    if (r.has("cruiseSpeed")) level.cruiseSpeed = static_cast<float>(r.number("cruiseSpeed", 8, 45));
    if (r.has("cornerGrip")) level.cornerGrip = static_cast<float>(r.number("cornerGrip", 1, 12));
    JsonReader pieces = r.at("pieces");
    if (pieces.size() > kMaxLevelPieces)
        r.fail("pieces", "expected at most " + std::to_string(kMaxLevelPieces) + " pieces");
    for (size_t i = 0; i < pieces.size(); ++i) {
        JsonReader piece = pieces.at(i);
        // Counted on the raw JSON, before readLevelPiece builds anything from the props.
        if (piece.has("props") && piece.at("props").size() > kMaxPropsPerPiece)
            piece.fail("props", "expected at most " + std::to_string(kMaxPropsPerPiece) + " props on a piece");
        level.pieces.push_back(readLevelPiece(piece));
    }
    if (r.has("author")) level.author = readAuthor(r.at("author"), carCount);
    return level;
}

// Json is the ordered variant, so keys come out in the order they are set here and "type" leads.
Json propJson(const PropDef& p) {
    Json j;
    j["type"] = propTypeName(p.shape);
    j["at"] = tidy(p.at);
    if (p.offset != 0) j["offset"] = tidy(p.offset);
    // The visitor is compiled once per shape, and if constexpr drops the branches whose fields
    // that shape lacks. A shape that matches no branch is written with only its type and place, so
    // a new shape with fields needs a branch here to have them saved.
    std::visit(
        [&](const auto& d) {
            using T = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<T, BoxDef>) {
                j["size"] = tidy(d.size);
            } else if constexpr (std::is_same_v<T, MovePathDef>) {
                j["ahead"] = tidy(d.ahead), j["height"] = tidy(d.height), j["rocks"] = d.rocks;
                j["laneOffset"] = tidy(d.laneOffset);
            } else if constexpr (std::is_same_v<T, HammerDef>) {
                j["speed"] = tidy(d.speed), j["reach"] = tidy(d.reach), j["startYaw"] = tidy(d.startYaw);
            } else if constexpr (std::is_same_v<T, PendulumDef>) {
                j["speed"] = tidy(d.speed), j["maxLimit"] = d.maxLimit, j["length"] = tidy(d.length);
            } else if constexpr (std::is_same_v<T, LiftFanDef> || std::is_same_v<T, SweepFanDef>) {
                j["speed"] = tidy(d.speed), j["maxLength"] = d.maxLength;
            } else if constexpr (std::is_same_v<T, RotorDef>) {
                j["speed"] = tidy(d.speed), j["radius"] = tidy(d.radius);
            } else if constexpr (std::is_same_v<T, FanWheelDef>) {
                j["radius"] = tidy(d.radius);
            }
        },
        p.shape);
    return j;
}

}  // namespace

// Used for each line of "pieces" in userLevelText. As in propJson, a shape without a branch
// contributes nothing beyond its type.
Json pieceJson(const PieceDef& piece) {
    Json j;
    j["type"] = pieceTypeName(piece.shape);
    std::visit(
        [&](const auto& d) {
            using T = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<T, StraightDef> || std::is_same_v<T, DeckDef>) {
                j["length"] = tidy(d.length);
            } else if constexpr (std::is_same_v<T, TurnDef>) {
                j["angle"] = tidy(d.angle), j["radius"] = tidy(d.radius);
            } else if constexpr (std::is_same_v<T, RampDef>) {
                j["length"] = tidy(d.length), j["rise"] = tidy(d.rise), j["jump"] = d.jump;
            } else if constexpr (std::is_same_v<T, GapDef>) {
                j["length"] = tidy(d.length);
                if (d.drop != 0) j["drop"] = tidy(d.drop);
                // A gap without a camera of its own is written with the values of a default
                // JumpShot, so the file always shows the numbers of the shot.
                const JumpShot shot = d.camera.value_or(JumpShot{});
                j["camera"] = {{"side", tidy(shot.side)}, {"up", tidy(shot.up)}, {"along", tidy(shot.along)}};
            } else if constexpr (std::is_same_v<T, FinishDef>) {
                j["kind"] = finishTag(d.kind), j["length"] = tidy(d.length);
            }
        },
        piece.shape);
    // Leaving out 12 relies on a piece without "width" being read as 12 wide; the two have to
    // change together.
    if (piece.width != 12) j["width"] = tidy(piece.width);
    // Tests whether a value is set, not whether it is zero: a lane of 0 is still written.
    if (piece.speed) j["speed"] = tidy(*piece.speed);
    if (piece.lane) j["lane"] = tidy(*piece.lane);
    if (!piece.props.empty()) {
        Json props = Json::array();
        for (const PropDef& p : piece.props) props.push_back(propJson(p));
        j["props"] = props;
    }
    return j;
}

LevelFileError::LevelFileError(std::string file, int line, std::string field, std::string problem)
    : std::runtime_error(file + (line > 0 ? ":" + std::to_string(line) : "") + ": " +
                         (field.empty() ? "" : field + ": ") + problem),
      file_(std::move(file)),
      line_(line),
      field_(std::move(field)),
      problem_(std::move(problem)) {}

LayoutOptions UserLevel::layoutOptions() const {
    LayoutOptions o;
    o.spawnAt = spawnAt;
    o.spawnOffset = spawnOffset;
    o.cruiseSpeed = cruiseSpeed;
    o.cornerGrip = cornerGrip;
    return o;
}

// The 60 m straight leaves room for the default spawnAt of 8 m.
UserLevel starterLevel() {
    UserLevel level;
    PieceDef start;
    start.shape = StraightDef{60};
    PieceDef finish;
    finish.shape = FinishDef{};
    level.pieces = {start, finish};
    return level;
}

// Built on the first call and kept until the program ends, so the returned reference may be held.
// readLevel compares names exactly, including case.
const std::vector<std::string>& levelSkyNames() {
    static const std::vector<std::string> names = {"Day", "Sunset", "Dusk", "Overcast", "Night"};
    return names;
}

// The length is counted in bytes, so in UTF-8 a name with accented letters reaches the limit with
// fewer characters.
std::string levelNameProblem(std::string_view name) {
    if (name.empty()) return "expected a name of 1 to " + std::to_string(kMaxLevelNameLength) + " characters";
    if (name.size() > kMaxLevelNameLength)
        return "expected a name of at most " + std::to_string(kMaxLevelNameLength) + " characters";
    // As plain char, which may be signed, the bytes of UTF-8 letters would be negative and fall
    // under 0x20.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return "a name holds no control characters";
    return {};
}

// The order of checks matters: size before any scan of the text, depth before parsing and before
// the recursion in hugeNumber, magnitude before the field readers narrow doubles to float.
UserLevel parseUserLevel(std::string_view text, const std::string& fileLabel, int carCount) {
    if (text.size() > kMaxLevelFileBytes)
        throw LevelFileError(fileLabel, 0, "", "is " + std::to_string(text.size()) + " bytes, expected at most " +
                                                   std::to_string(kMaxLevelFileBytes));
    if (jsonDeeperThan(text))
        throw LevelFileError(fileLabel, 0, "",
                             "nests objects and arrays more than " + std::to_string(kMaxJsonDepth) + " deep");
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        // The parser counts bytes from 1, and lineOfOffset takes an offset from 0: byte 1 is
        // offset 0. A byte of 0 stays at the start.
        throw LevelFileError(fileLabel, lineOfOffset(text, e.byte > 0 ? e.byte - 1 : 0), "",
                             std::string("is not valid JSON: ") + e.what());
    } catch (const nlohmann::json::exception& e) {
        throw LevelFileError(fileLabel, 0, "", std::string("is not valid JSON: ") + e.what());
    }
    if (std::string field = hugeNumber(doc, ""); !field.empty())
        throw LevelFileError(fileLabel, lineOfField(text, field), field,
                             "expected a number between -100000 and 100000");
    try {
        return readLevel(JsonReader(fileLabel, doc, ""), carCount);
    } catch (const ContentError& e) {
        throw LevelFileError(fileLabel, lineOfField(text, e.field()), e.field(), e.problem());
    }
}

// The filesystem calls take an error code, so their failures surface as LevelFileError and not as
// filesystem_error.
UserLevel readUserLevel(const std::filesystem::path& file, int carCount) {
    const std::string label = file.string();
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status)) throw LevelFileError(label, 0, "", "does not exist");
    // Turns away directories, and also pipes, where opening could block.
    if (!std::filesystem::is_regular_file(status)) throw LevelFileError(label, 0, "", "is not a regular file");
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) throw LevelFileError(label, 0, "", "cannot be read: " + ec.message());
    // Checked before the buffer is allocated, although parseUserLevel repeats it for text that
    // comes from elsewhere.
    if (size > kMaxLevelFileBytes)
        throw LevelFileError(label, 0, "", "is " + std::to_string(size) + " bytes, expected at most " +
                                               std::to_string(kMaxLevelFileBytes));
    std::ifstream in(file, std::ios::binary);
    if (!in) throw LevelFileError(label, 0, "", "cannot be opened");
    std::string text(static_cast<size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // If the file shrank after its size was taken, the buffer's tail would be zero bytes; only
    // what was really read is kept.
    text.resize(static_cast<size_t>(in.gcount()));
    return parseUserLevel(text, label, carCount);
}

std::string userLevelText(const UserLevel& level) {
    Json head;
    head["name"] = level.name;
    head["kind"] = kindName(level.kind);
    head["car"] = level.car;
    head["sky"] = level.sky;
    if (level.levelTime > 0) head["levelTime"] = tidy(level.levelTime);
    head["spawnAt"] = tidy(level.spawnAt);
    if (level.spawnOffset != 0) head["spawnOffset"] = tidy(level.spawnOffset);
    head["cruiseSpeed"] = tidy(level.cruiseSpeed);
    head["cornerGrip"] = tidy(level.cornerGrip);
    // Written by hand around the dumps so that each piece (and each point of the author's
    // path) stays on a line of its own, as in the shipped level files.
    std::string out = "{\n";
    // Each of these lines may end in a comma because "pieces" always follows. The key is dumped as
    // JSON too, which puts the quotes round it.
    for (const auto& item : head.items()) out += "  " + Json(item.key()).dump() + ": " + item.value().dump() + ",\n";
    out += "  \"pieces\": [\n";
    for (size_t i = 0; i < level.pieces.size(); ++i)
        out += "    " + pieceJson(level.pieces[i]).dump() + (i + 1 < level.pieces.size() ? ",\n" : "\n");
    out += "  ]";
    // The comma after the pieces belongs to this block, so a level without an author's run ends
    // without a stray one.
    if (level.author) {
        const AuthorRun& a = *level.author;
        out += ",\n  \"author\": {\n";
        out += "    \"time\": " + Json(tidy(a.time)).dump() + ",\n";
        out += "    \"car\": " + std::to_string(a.car) + ",\n";
        Json medals = {{"gold", tidy(a.medals.gold)}, {"silver", tidy(a.medals.silver)}, {"bronze", tidy(a.medals.bronze)}};
        out += "    \"medals\": " + medals.dump() + ",\n";
        out += "    \"path\": [";
        for (size_t i = 0; i < a.path.size(); ++i) {
            // Points go six to a line: a new line starts at points 0, 6, 12 and so on.
            if (i % 6 == 0) out += "\n      ";
            out += Json::array({tidy(a.path[i].x), tidy(a.path[i].y), tidy(a.path[i].z)}).dump();
            if (i + 1 < a.path.size()) out += ", ";
        }
        // An empty path closes on the line it opened, as "[]".
        out += a.path.empty() ? "]\n" : "\n    ]\n";
        out += "  }";
    }
    out += "\n}\n";
    return out;
}

}  // namespace game
