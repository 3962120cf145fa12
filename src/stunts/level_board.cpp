/*
 * Keeps each level's fastest runs as one text in the saved settings and shows them as lines.
 * Saving reads the board back, inserts the run at its place and writes the whole text again, so
 * parts that did not read are dropped for good at the next successful save. Reading and saving
 * share the same time limits.
 */
#include "stunts/level_board.hpp"

#include <algorithm>
#include <charconv>

#include "platform/engine.hpp"
#include "stunts/personal_bests.hpp"

namespace game {

namespace {

// One hour: 3600 seconds of 100 hundredths.
constexpr int kMaxCentiseconds = 360'000;

// Empty parts are kept, so a run with an empty date still splits into the four fields readBoard
// asks for.
std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> parts;
    size_t from = 0;
    while (from <= text.size()) {
        const size_t at = text.find(by, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return parts;
}

// The whole string must be a number: "" and "12x" both fail. `out` may already hold the 12 by
// then, so use it only on true.
bool whole(const std::string& s, int& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc{} && end == s.data() + s.size();
}

// Names and dates go into a text of separators: what would break it is left out.
std::string clean(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ',' && c != ';' && static_cast<unsigned char>(c) >= 0x20 && out.size() < 24) out += c;
    return out;
}

}  // namespace

namespace board_keys {
std::string board(int mode, int level) { return "Board" + std::to_string(mode) + "_" + std::to_string(level); }
}  // namespace board_keys

std::vector<BoardEntry> readBoard(sc::Prefs& prefs, int mode, int level) {
    const std::string text = prefs.getString(board_keys::board(mode, level)).value_or("");
    std::vector<BoardEntry> out;
    if (text.empty()) return out;
    for (const std::string& part : split(text, ';')) {
        const std::vector<std::string> f = split(part, ',');
        BoardEntry e;
        // A part that does not read is left out, never shown wrong.
        if (f.size() != 4 || !whole(f[0], e.centiseconds) || !whole(f[1], e.score) || e.centiseconds <= 0 ||
            e.centiseconds > kMaxCentiseconds || e.score < 0)
            continue;
        e.date = f[2];
        e.car = f[3];
        out.push_back(std::move(e));
        if (out.size() == kBoardSize) break;
    }
    // Stable, so runs of equal time stay in their stored order, earlier ones first.
    std::stable_sort(out.begin(), out.end(),
                     [](const BoardEntry& a, const BoardEntry& b) { return a.centiseconds < b.centiseconds; });
    return out;
}

int saveToBoard(sc::Prefs& prefs, int mode, int level, BoardEntry entry) {
    if (entry.centiseconds <= 0 || entry.centiseconds > kMaxCentiseconds) return 0;
    entry.date = clean(entry.date);
    entry.car = clean(entry.car);
    std::vector<BoardEntry> board = readBoard(prefs, mode, level);
    // The first run strictly slower than the new one. With 2300, 2345 and 2400 on the board, a new
    // 2345 lands at index 2 and takes place 3.
    const auto at = std::upper_bound(board.begin(), board.end(), entry.centiseconds,
                                     [](int cs, const BoardEntry& e) { return cs < e.centiseconds; });
    const size_t place = static_cast<size_t>(at - board.begin());
    // On a full board, a run no faster than the last one gets index 10 and leaves the saved text
    // untouched.
    if (place >= kBoardSize) return 0;
    board.insert(at, std::move(entry));
    if (board.size() > kBoardSize) board.resize(kBoardSize);
    std::string text;
    for (const BoardEntry& e : board)
        text += (text.empty() ? "" : ";") + std::to_string(e.centiseconds) + "," + std::to_string(e.score) + "," +
                e.date + "," + e.car;
    prefs.setString(board_keys::board(mode, level), text);
    return static_cast<int>(place) + 1;
}

// Places below 10 get a leading space, so " 9" and "10" take the same number of characters.
std::string boardLine(size_t place, const BoardEntry& e) {
    return (place < 10 ? " " : "") + std::to_string(place) + "  " + formatRunTime(e.centiseconds) + "  " + e.car + "  " +
           e.date;
}

void LevelBoardDisplay::onEnabled() {
    // Without a `level` callback the mode is -1, which gives an empty board and blanks every line,
    // as does a callback returning a negative mode.
    const std::pair<int, int> which = level ? level() : std::pair{-1, 0};
    const std::vector<BoardEntry> board =
        which.first >= 0 ? readBoard(prefs(), which.first, which.second) : std::vector<BoardEntry>{};
    for (size_t i = 0; i < lines.size(); ++i)
        if (sc::Text* t = lines[i].get()) t->text = i < board.size() ? boardLine(i + 1, board[i]) : "";
}

}  // namespace game
