// The player's levels in a running game: played and test-driven by the autopilot on the
// real physics world, hot reloaded when their file is saved again, checked in the
// background by another run of the game.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "editor/editor_session.hpp"
#include "editor/level_workshop.hpp"
#include "editor/my_levels_screen.hpp"
#include "editor/play_session.hpp"
#include "core/pref_keys.hpp"
#include "core/selections.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "platform/physics.hpp"
#include "platform/ui.hpp"
#include "prefs/temp_dir.hpp"
#include "host/game_host.hpp"

namespace {

using sc::test::TempDir;

// A short level the autopilot finishes: a jump, a turn, a checkpoint.
game::UserLevel shortLevel(const std::string& name) {
    game::UserLevel l = game::starterLevel();
    l.name = name;
    auto jump = game::makeJump();
    // Put in after the first piece, so the level still begins with the starter's own.
    l.pieces.insert(l.pieces.begin() + 1, jump.begin(), jump.end());
    // Goes in before the last piece, because the finish has to stay last. The turn ends up at
    // index 4, which the hot reload test counts on.
    l.pieces.insert(l.pieces.end() - 1, *game::makePiece("turn"));
    l.pieces[3].props.push_back(*game::makeProp("checkPoint", 30));
    return l;
}

// A whole game on a temporary folder and preferences in memory. The host is declared last and so
// destroyed first, while the folder and the preferences it was given still exist.
struct Workshop {
    TempDir dir;
    sc::MemoryPrefs prefs;
    std::unique_ptr<game::GameHost> host;

    // Builds the host without starting it, so a test can save levels and set up the workshop
    // before calling start(). A test that changes shipped files passes a copy as content.
    explicit Workshop(const std::string& scene, std::filesystem::path content = STUNTCAR_DATA_DIR) {
        game::GameOptions o;
        o.contentDir = std::move(content);
        o.dataDir = dir.path();
        // The host gets the address of the member, so a Workshop must stay where it was built
        // while the host lives.
        o.prefsOverride = &prefs;
        // A fixed clock and culture keep the runs alike on every machine; texts such as "14.92 s"
        // are compared letter by letter.
        o.fakeClockStart = sc::SystemTime{std::chrono::seconds{1718463845}};
        o.culture = "en-US";
        o.startScene = scene;
        host = std::make_unique<game::GameHost>(std::move(o));
    }
    sc::Engine& engine() { return host->engine(); }
    game::LevelWorkshop& workshop() { return *engine().service<game::LevelWorkshop>(); }
    std::filesystem::path save(const std::string& name, const game::UserLevel& level) {
        workshop().store().save(name, level);
        return workshop().store().fileOf(name);
    }
    // Frames until the drive of the scene ends, at most `seconds` of game time.
    const game::DriveResult* driveToTheEnd(game::TestDrive& drive, double seconds = 300) {
        // Counts 60 frames to a second, so the default of 300 allows 18000 frames. The limit keeps
        // a car that is stuck from hanging the test; the caller then gets null and must check for
        // it.
        for (int i = 0; i < int(seconds * 60) && !drive.result(); ++i) engine().frame();
        return drive.result() ? &*drive.result() : nullptr;
    }
    std::string lastToast() {
        const auto& shown = engine().toast().shown();
        return shown.empty() ? "" : shown.back().text;
    }
};

TEST(PlayLevel, TheAutopilotDrivesALevelOfMyLevelsToItsFinish) {
    Workshop w(game::workshop_scenes::kPlay);
    // The file and the autopilot flag are set before start(), as the play scene is the first one
    // to come up.
    w.workshop().playFile = w.save("Short", shortLevel("Short"));
    w.workshop().playByAutopilot = true;
    w.host->start();
    auto* play = w.engine().findBehaviour<game::PlaySession>();
    ASSERT_TRUE(play);
    w.engine().frame();
    ASSERT_TRUE(play->drive()->running()) << play->message();
    const game::DriveResult* r = w.driveToTheEnd(*play->drive());
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->finished) << r->ending;
    // A finish reported right at the start would pass the check above, but not this one.
    EXPECT_GT(r->time, 5);
    EXPECT_TRUE(w.engine().find(game::play_paths::kResultPanel)->activeInHierarchy());
}

TEST(PlayLevel, ATimedLevelsClockCountsDownAndItsTimeRunningOutEndsTheDrive) {
    Workshop w(game::workshop_scenes::kPlay);
    game::UserLevel level = shortLevel("Hurry");
    level.kind = game::LevelKind::Timed;
    level.levelTime = 10;
    // A straight of 400 after the first piece makes the level too long for its 10 seconds, so the
    // drive has to end by the clock.
    level.pieces.insert(level.pieces.begin() + 1, *game::makePiece("straight"));
    level.pieces[1].shape = game::StraightDef{400};
    w.workshop().playFile = w.save("Hurry", level);
    w.workshop().playByAutopilot = true;
    w.host->start();
    w.engine().frame();
    auto* play = w.engine().findBehaviour<game::PlaySession>();
    ASSERT_TRUE(play && play->drive()->running()) << (play ? play->message() : "");
    while (play->drive()->elapsed() < 4.05f) w.engine().frame();
    // The loop leaves once 4.05 s or more have been driven, when at most 5.95 s are left, yet 6.00
    // is expected: the clock shown moves in coarser steps than elapsed(). Reading a little past
    // the whole second avoids testing right on a step.
    EXPECT_EQ(w.engine().find("TestDrive/Drive/Hud/Clock")->get<sc::Text>()->text, "6.00 s");
    const game::DriveResult* r = w.driveToTheEnd(*play->drive());
    ASSERT_TRUE(r);
    // Running out of time is an ending with a result of its own: finished is false and timeUp
    // true.
    EXPECT_FALSE(r->finished);
    EXPECT_TRUE(r->timeUp) << r->ending;
    EXPECT_NEAR(r->time, 10, 0.05);
}

TEST(PlayLevel, TheAuthorsRunDrivesAlongAsAGhost) {
    Workshop w(game::workshop_scenes::kPlay);
    game::UserLevel level = shortLevel("Ghosted");
    game::AuthorRun run;
    run.time = 20;
    run.medals = game::standInMedalTimes(20);
    // The points are 10 apart along z. After one second, 50 ticks, the ghost should be at index 2
    // (z = 28), so each point stands for 25 ticks, and the author time of 20 s does not stretch
    // the path.
    run.path = {{0, 0.75f, 8}, {0, 0.75f, 18}, {0, 0.75f, 28}, {2, 0.75f, 38}};
    level.author = run;
    w.workshop().playFile = w.save("Ghosted", level);
    w.host->start();
    w.engine().frame();
    auto* play = w.engine().findBehaviour<game::PlaySession>();
    ASSERT_TRUE(play && play->drive()->running()) << (play ? play->message() : "");
    sc::Object* ghost = w.engine().find("TestDrive/Drive/AuthorGhost");
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->get<sc::Collider>(), nullptr) << "seen, never touched";
    while (play->drive()->elapsed() < 1.0f) w.engine().frame();
    // The ghost covers 20 units a second here, so the tolerance of 1 allows for about 0.05 s of
    // travel, enough for the loop stopping a frame late.
    EXPECT_LT((ghost->position() - run.path[2]).length(), 1.0f) << "two path points on after 50 ticks";
}

TEST(HotReload, SavingThePlayedLevelAgainRestartsItAsSavedAndABadFileKeepsIt) {
    Workshop w(game::workshop_scenes::kPlay);
    const auto file = w.save("Live", shortLevel("Live"));
    w.workshop().playFile = file;
    w.host->start();
    w.engine().frame();
    auto* play = w.engine().findBehaviour<game::PlaySession>();
    ASSERT_TRUE(play && play->level());
    w.engine().runFrames(120);
    // The drive must be well under way first, or the small elapsed time checked after the reload
    // would prove no restart.
    ASSERT_GT(play->drive()->elapsed(), 1.5f);

    // Saved again as another text editor would: the level is replaced in the running game.
    game::UserLevel longer = shortLevel("Live");
    longer.pieces.insert(longer.pieces.begin() + 1, *game::makePiece("straight"));
    // Writes straight to the path and not through the workshop's store, as a program outside the
    // game would.
    game::LevelStore::saveFile(file, longer);
    w.engine().frame();
    EXPECT_EQ(play->reloads(), 1);
    ASSERT_TRUE(play->level());
    EXPECT_EQ(play->level()->pieces.size(), longer.pieces.size());
    EXPECT_LT(play->drive()->elapsed(), 0.1f) << "the level being driven restarts";
    EXPECT_NE(w.lastToast().find("Reloaded Live.json"), std::string::npos) << w.lastToast();

    // A file that does not read: the old level goes on, the error names file, line and field.
    std::string text = game::userLevelText(longer);
    // The search text has its quotes, so it is 6 characters long and so is its replacement. The
    // JSON stays valid and just the piece type is unknown.
    text.replace(text.find("\"turn\""), 6, "\"loop\"");
    sc::test::writeFile(file, text);
    // Ten frames rather than one, to show that the bad file is not taken up later either.
    w.engine().runFrames(10);
    EXPECT_EQ(play->reloads(), 1);
    EXPECT_EQ(play->level()->pieces.size(), longer.pieces.size());
    EXPECT_TRUE(play->drive()->running());
    EXPECT_NE(w.lastToast().find(file.string() + ":"), std::string::npos) << w.lastToast();
    // The turn was at index 4 in shortLevel(); the straight put in at index 1 moved it to 5.
    EXPECT_NE(w.lastToast().find("pieces[5].type"), std::string::npos) << w.lastToast();

    // One that reads but cannot be driven is refused the same way.
    game::UserLevel noFinish = longer;
    // The finish is the last piece, so the file still reads without error and it is the check
    // before driving that refuses it.
    noFinish.pieces.pop_back();
    game::LevelStore::saveFile(file, noFinish);
    w.engine().frame();
    EXPECT_EQ(play->reloads(), 1);
    EXPECT_NE(w.lastToast().find("no finish"), std::string::npos) << w.lastToast();
}

class Editor : public testing::Test {
protected:
    // Made anew for each test, as GoogleTest builds a fixture object per test, so no level or undo
    // history carries over.
    Workshop w{game::workshop_scenes::kEditor};
    game::EditorSession* session = nullptr;
    void SetUp() override {
        w.host->start();
        w.engine().frame();
        session = w.engine().findBehaviour<game::EditorSession>();
        // A fatal failure in SetUp() keeps the test body from running, so the tests can use
        // session without checking it.
        ASSERT_TRUE(session);
    }
    void build() {
        game::LevelEditor& ed = session->editor();
        const game::UserLevel l = shortLevel("Built");
        // The editor's changes answer with a message, and an empty one means that the change was
        // made.
        ASSERT_EQ(ed.replaceLevel(l), "");
        // The piece with the checkpoint. The test that drives from the selected piece expects its
        // start at pieceStarts[3].
        session->selectPiece(3);
        w.engine().frame();
    }
};

TEST_F(Editor, ATestDriveComesBackToTheEditorExactlyAsItWasAndSetsTheAuthorTime) {
    build();
    // Takes the camera out of its first state, so that a drive which merely reset the view would
    // fail the pose check below.
    session->toggleCamera();
    w.engine().runFrames(3);
    const auto pose = session->cameraPose();
    const size_t undo = session->editor().undoDepth();
    const int selected = session->editor().selected();
    sc::Object* editorObject = &session->object();

    // The first flag asks for a start at the selected piece, the second for the autopilot. From
    // the very start and finished, the drive may set the author time.
    ASSERT_TRUE(session->testDrive(false, true)) << session->status();
    EXPECT_FALSE(w.engine().find("Preview")->activeInHierarchy()) << "the editor's view steps aside";
    const game::DriveResult* r = w.driveToTheEnd(*session->drive());
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->finished) << r->ending;
    session->stopDrive();
    // Lets the scene settle after the stop, before the checks that the drive's objects are gone
    // and the preview is back.
    w.engine().runFrames(2);

    // A scene loaded again would have made a new session, so the same pointer shows that the
    // editor was there all along.
    EXPECT_EQ(w.engine().findBehaviour<game::EditorSession>(), session) << "no scene load";
    EXPECT_EQ(&session->object(), editorObject);
    EXPECT_EQ(session->cameraPose(), pose);
    EXPECT_EQ(session->editor().selected(), selected);
    EXPECT_EQ(session->editor().undoDepth(), undo + 1) << "the history as it was, and the author run set on top";
    EXPECT_TRUE(w.engine().find("Preview")->activeInHierarchy());
    EXPECT_FALSE(w.engine().find("TestDrive/Drive")) << "what the drive built is gone";
    const auto& author = session->editor().level().author;
    ASSERT_TRUE(author);
    EXPECT_FLOAT_EQ(author->time, r->time);
    EXPECT_EQ(author->medals, game::standInMedalTimes(r->time));
    // Medals are the drive's time times 1.10, 1.30 and 1.60: a drive of 20 s gives 22, 26 and 32.
    // The tolerance of 0.006 leaves room for rounding to hundredths, which is off by 0.005 at
    // most.
    EXPECT_NEAR(author->medals.gold, r->time * 1.10f, 0.006f);
    EXPECT_NEAR(author->medals.silver, r->time * 1.30f, 0.006f);
    EXPECT_NEAR(author->medals.bronze, r->time * 1.60f, 0.006f);
    EXPECT_GT(author->path.size(), 5u);
    // One undo takes the author run away, matching the single step added to the history above.
    ASSERT_TRUE(session->editor().undo());
    EXPECT_FALSE(session->editor().level().author) << "setting the author time is an edit like any other";
}

TEST_F(Editor, ADriveFromTheSelectedPieceStartsThereAndSetsNoAuthorTime) {
    build();
    ASSERT_TRUE(session->testDrive(true, true)) << session->status();
    w.engine().frame();
    sc::Object* car = session->drive()->car();
    ASSERT_TRUE(car);
    // Laid out with the level's own options, so that the piece starts are those of the track being
    // driven.
    const auto layout = game::layoutTrack(session->editor().level().pieces, session->editor().level().layoutOptions());
    const float fromStart = (car->position() - layout.pieceStarts[3].position).length();
    // Between 4 and 8 from the start of the piece: far enough in for the back of the car to be on
    // it, and near enough to count as its beginning.
    EXPECT_GT(fromStart, 4.0f) << "wholly on the piece";
    EXPECT_LT(fromStart, 8.0f);
    const game::DriveResult* r = w.driveToTheEnd(*session->drive());
    ASSERT_TRUE(r && r->finished) << (r ? r->ending : "no end");
    // The drive did finish, so the missing author run below is due to where it started, not to how
    // it ended.
    EXPECT_FALSE(r->fromStart);
    EXPECT_FALSE(session->editor().level().author);
}

TEST_F(Editor, ALevelTheChecksRefuseIsNotDriven) {
    // Without build() the editor holds its first level, with the finish at index 1. Deleting it is
    // allowed as an edit; the refusal comes when a drive is asked for.
    ASSERT_EQ(session->editor().deletePiece(1), "");  // the finish
    EXPECT_FALSE(session->testDrive(false, false));
    EXPECT_NE(session->status().find("no finish"), std::string::npos) << session->status();
    EXPECT_FALSE(session->driving());
}

TEST_F(Editor, ItsFileSavedFromOutsideIsReloadedAsAnEditAndABadOneIsNot) {
    build();
    ASSERT_TRUE(session->save(std::string("Outside"))) << session->status();
    const auto file = w.workshop().store().fileOf("Outside");
    // Taken after the save and before the next frame, so a reload set off by the editor's own
    // write would show as one step more.
    const size_t undo = session->editor().undoDepth();
    w.engine().frame();
    EXPECT_EQ(session->editor().undoDepth(), undo) << "its own save is no change from outside";

    game::UserLevel changed = session->editor().level();
    changed.sky = "Night";
    game::LevelStore::saveFile(file, changed);
    w.engine().frame();
    EXPECT_EQ(session->editor().level().sky, "Night");
    EXPECT_EQ(session->editor().undoDepth(), undo + 1);
    sc::test::writeFile(file, "{ \"name\": ");
    w.engine().frame();
    EXPECT_EQ(session->editor().level().sky, "Night");
    EXPECT_NE(w.lastToast().find(file.string() + ":1"), std::string::npos) << w.lastToast();
    // A single undo leads back to "Day", so the outside change was one step and the bad file added
    // none.
    ASSERT_TRUE(session->editor().undo());
    EXPECT_EQ(session->editor().level().sky, "Day");
}

TEST_F(Editor, TheAutopilotCheckDrivesTheLevelInAnotherRunAndSaysHowItWent) {
    build();
    // The check runs the game's own executable as a second process, so the path has to be set
    // before it is asked for.
    w.workshop().checker = STUNTCAR_EXE;
    ASSERT_TRUE(session->checkWithAutopilot()) << session->status();
    // Blocks until the other run is over. finished() then holds a value, and that value says
    // whether the level was driven to its end.
    session->autopilotCheck().wait();
    ASSERT_TRUE(session->autopilotCheck().finished());
    EXPECT_TRUE(*session->autopilotCheck().finished()) << session->autopilotCheck().report();
    EXPECT_EQ(session->autopilotCheck().report().rfind("finished in ", 0), 0u) << session->autopilotCheck().report();
    // The report is there already, but the session takes it into its status during a frame.
    w.engine().frame();
    EXPECT_NE(session->status().find("Autopilot check: finished in"), std::string::npos) << session->status();
}

// The game's own level files, saved again while a level of theirs is driven.
TEST(HotReload, AShippedLevelFileSavedAgainReplacesItsLevelsAndABadOneKeepsThem) {
    TempDir content;
    // The test overwrites a level file, so it works on a copy and leaves the shipped data as it
    // was.
    std::filesystem::copy(STUNTCAR_DATA_DIR, content.path(), std::filesystem::copy_options::recursive);
    // The selections are static and outlive a test, so what an earlier one chose is cleared before
    // this one picks its level.
    game::Selections::reset();
    Workshop w("mode1", content.path());
    w.prefs.setInt(game::keys::mode, 1);
    w.prefs.setInt(game::keys::levelNo(1), 1);
    w.prefs.setInt(game::keys::selectedVehicle, 1);
    game::Selections::selectedLevelNo = 1;
    w.host->start();
    w.engine().runFrames(30);
    const char* firstPiece = "Levels/Level1/Track/Piece1_Straight";
    ASSERT_NE(w.engine().find(firstPiece), nullptr);
    EXPECT_FLOAT_EQ(w.engine().find(firstPiece)->visual->size.z, 80);

    const auto file = content.path() / "levels" / "mode1.json";
    std::string text = sc::test::readFile(file);
    const size_t at = text.find("\"length\": 80");
    ASSERT_NE(at, std::string::npos);
    // Old and new text are both 12 characters, so the offset still points at the same field when
    // it is replaced again further down.
    text.replace(at, 12, "\"length\": 95");
    const auto temp = content.path() / "levels" / ".mode1.json.new";
    sc::test::writeFile(temp, text);
    // The rename puts a different file at the same path, so the change has to be noticed by path
    // and not through a file held open.
    std::filesystem::rename(temp, file);  // saved as many text editors save
    w.engine().runFrames(3);
    EXPECT_NE(w.lastToast().find("Reloaded mode1.json"), std::string::npos) << w.lastToast();
    EXPECT_EQ(w.engine().scenes().activeName(), "mode1");
    ASSERT_NE(w.engine().find(firstPiece), nullptr);
    EXPECT_FLOAT_EQ(w.engine().find(firstPiece)->visual->size.z, 95) << "the level being driven restarted as saved";

    text.replace(at, 12, "\"length\": -5");
    // Written in place this time, so both ways of saving a file are covered.
    sc::test::writeFile(file, text);
    w.engine().runFrames(3);
    EXPECT_NE(w.lastToast().find("not reloaded: " + file.string() + ":"), std::string::npos) << w.lastToast();
    // A shipped file holds a list of levels, so the field path begins with the level's index and
    // then names the piece.
    EXPECT_NE(w.lastToast().find("levels[0].pieces[0].length"), std::string::npos) << w.lastToast();
    ASSERT_NE(w.engine().find(firstPiece), nullptr);
    EXPECT_FLOAT_EQ(w.engine().find(firstPiece)->visual->size.z, 95) << "a bad file keeps the levels as they were";
}

TEST(MyLevels, DuplicateRenameByTypingAndDeleteWithItsConfirmation) {
    Workshop w(game::workshop_scenes::kMyLevels);
    w.save("Alpha", shortLevel("Alpha"));
    w.host->start();
    w.engine().frame();
    auto* screen = w.engine().findBehaviour<game::MyLevelsScreen>();
    ASSERT_TRUE(screen);
    auto tap = [&](const char* path) {
        // Fails if the button does not take the click. The frame after it lets the screen act
        // before anything is read.
        ASSERT_TRUE(w.engine().find(path)->get<sc::Button>()->click()) << path;
        w.engine().frame();
    };
    EXPECT_EQ(screen->names(), std::vector<std::string>{"Alpha"});
    EXPECT_EQ(screen->infos(), std::vector<std::string>{"no author time"});
    tap(game::my_levels_paths::kDuplicateButton);
    EXPECT_EQ(screen->names(), (std::vector<std::string>{"Alpha", "Alpha copy"}));
    // The new copy becomes the selected level, so the rename below works on it and leaves "Alpha"
    // alone.
    EXPECT_EQ(screen->selectedName(), "Alpha copy");

    // Rename: the name typed on the keyboard, Shift for capitals, Backspace to take back.
    tap(game::my_levels_paths::kRenameButton);
    ASSERT_TRUE(w.engine().find(game::my_levels_paths::kRenamePanel)->activeInHierarchy());
    sc::Input& in = w.engine().input();
    auto type = [&](int key) {
        // Down for one frame and up for the next, so that the same key typed twice in a row, as
        // with Backspace, counts as two presses.
        in.press(key);
        w.engine().frame();
        in.release(key);
        w.engine().frame();
    };
    // "Alpha copy" has 10 characters, so ten Backspaces empty the field.
    for (int i = 0; i < 10; ++i) type(sc::key::Backspace);
    // Shift stays down over the whole of the "b", giving "B", and is let go before the small
    // letters.
    in.press(sc::key::LeftShift);
    type('b');
    in.release(sc::key::LeftShift);
    for (char c : std::string("eta 2")) type(c);
    EXPECT_EQ(screen->typedName(), "Beta 2");
    type(sc::key::Return);
    EXPECT_EQ(screen->names(), (std::vector<std::string>{"Alpha", "Beta 2"}));
    EXPECT_EQ(w.workshop().store().load("Beta 2", 6).name, "Beta 2");

    // A name that would lead out of the folder is refused, and nothing moves.
    EXPECT_FALSE(screen->renameTo("../Escape"));
    EXPECT_NE(screen->status().find("Not renamed"), std::string::npos) << screen->status();
    EXPECT_EQ(screen->names(), (std::vector<std::string>{"Alpha", "Beta 2"}));

    tap(game::my_levels_paths::kDeleteButton);
    ASSERT_TRUE(w.engine().find(game::my_levels_paths::kDeletePanel)->activeInHierarchy());
    EXPECT_EQ(screen->names().size(), 2u) << "nothing is deleted before it is confirmed";
    tap(game::my_levels_paths::kDeleteYesButton);
    EXPECT_EQ(screen->names(), std::vector<std::string>{"Alpha"});
    // Deleting through the screen keeps the level as a .bak, as the store does when it is asked
    // directly.
    EXPECT_TRUE(std::filesystem::exists(w.workshop().store().folder() / "Beta 2.json.bak"));
}

TEST(MyLevels, AFileThatCannotBeReadIsListedAndSaysSo) {
    Workshop w(game::workshop_scenes::kMyLevels);
    game::UserLevel timed = shortLevel("Timed");
    game::AuthorRun run;
    run.time = 14.92f;
    run.medals = game::standInMedalTimes(run.time);
    timed.author = run;
    w.save("Good", timed);
    std::filesystem::create_directories(w.workshop().store().folder());
    // Written by hand, past the store, to get a file in the folder that is cut off in the middle
    // of its JSON.
    sc::test::writeFile(w.workshop().store().folder() / "Broken.json", "{ \"name\": ");
    w.host->start();
    w.engine().frame();
    auto* screen = w.engine().findBehaviour<game::MyLevelsScreen>();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->names(), (std::vector<std::string>{"Broken", "Good"}));
    // Same order as names(): the broken file keeps its row and has a text in place of its author
    // time.
    EXPECT_EQ(screen->infos(), (std::vector<std::string>{"cannot be read", "author 14.92 s"}));
    // Rows count from 0, so Row1 is the second one, "Good".
    EXPECT_EQ(w.engine().find("Canvas/MyLevelsPanel/List/Row1/Info")->get<sc::Text>()->text, "author 14.92 s");
}

TEST_F(Editor, BackWithChangesNotSavedAsksFirst) {
    // Any edit will do; it makes the level differ from what was saved.
    ASSERT_EQ(session->editor().setPieceField(0, "length", 70), "");
    session->back();
    w.engine().frame();
    EXPECT_EQ(w.engine().scenes().activeName(), game::workshop_scenes::kEditor);
    EXPECT_NE(session->status().find("not saved"), std::string::npos) << session->status();
    // The second call, with no edit in between, counts as the answer to the warning and leaves the
    // editor.
    session->back();
    w.engine().frame();
    EXPECT_EQ(w.engine().scenes().activeName(), game::workshop_scenes::kMyLevels);
}

}  // namespace
