#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/autopilot_check.hpp"
#include "editor/level_checks.hpp"
#include "editor/level_edits.hpp"
#include "editor/test_drive.hpp"
#include "platform/behaviour.hpp"
#include "platform/ref.hpp"
#include "platform/ui.hpp"

namespace sc {
class Text;
class Button;
}  // namespace sc

// The level editor's scene controller: the level being edited with its history, the 3D
// view of it, the screen's controls, test drives and the autopilot check. The screen's
// buttons, its keys and the automation commands all act through its operations.
namespace game {

class LevelWorkshop;

// Object paths of the editor scene's controls.
namespace editor_paths {
inline constexpr const char* kSession = "EditorSession";
inline constexpr const char* kCanvas = "Canvas";
inline constexpr const char* kBackButton = "Canvas/TopBar/BackButton";
inline constexpr const char* kSaveButton = "Canvas/TopBar/SaveButton";
inline constexpr const char* kUndoButton = "Canvas/TopBar/UndoButton";
inline constexpr const char* kRedoButton = "Canvas/TopBar/RedoButton";
inline constexpr const char* kDriveButton = "Canvas/TopBar/TestDriveButton";
inline constexpr const char* kDriveHereButton = "Canvas/TopBar/DriveHereButton";
inline constexpr const char* kCheckButton = "Canvas/TopBar/CheckButton";
inline constexpr const char* kCameraButton = "Canvas/TopBar/CameraButton";
inline constexpr const char* kPiecePalette = "Canvas/Palette/Pieces";  // + "/" + type
inline constexpr const char* kPropPalette = "Canvas/Palette/Props";    // + "/" + type
inline constexpr const char* kPieceList = "Canvas/PieceList";          // + "/Row" + n
inline constexpr const char* kInspector = "Canvas/Inspector";
inline constexpr const char* kChecks = "Canvas/Checks/Text";
inline constexpr const char* kStatus = "Canvas/Status";
}  // namespace editor_paths

class EditorSession : public sc::Behaviour {
public:
    enum class CameraMode { Orbit, Free };

    LevelWorkshop* workshop = nullptr;

    // Builds the editor's camera, drive and screen (the scene builder calls it).
    void built();
    // Starts on `file` (read now; a file that cannot be read leaves a new level and says
    // why in the status) or, empty, on a new level.
    void open(const std::optional<std::filesystem::path>& file);

    LevelEditor& editor() { return editor_; }
    const std::optional<std::filesystem::path>& file() const { return file_; }
    std::vector<LevelCheck> checks() const { return checkLevel(editor_.level()); }
    const std::string& status() const { return status_; }

    // ---- the screen's operations (each says what it did in the status line)
    void insertPiece(const std::string& type);  // after the selected piece
    void insertJump();
    void addProp(const std::string& type);      // on the selected piece
    void deleteSelected();
    void duplicateSelected();
    void moveSelected(int by);
    void selectPiece(int piece);
    void stepField(size_t field, int direction);   // a field of the selected piece
    void stepPropField(size_t field, int direction);
    void selectProp(int by);
    void deleteSelectedProp();
    void cycleKind();
    void stepLevelTime(int direction);
    void cycleCar(int by);
    void cycleSky(int by);
    void undo();
    void redo();
    // Saves to its file, or to the store under `name` (first save of a new level: a fresh
    // name). False with the reason in the status.
    bool save(std::optional<std::string> name = std::nullopt);
    // Leaves the editor; with changes not saved only when pressed a second time.
    void back();

    // ---- driving
    // Drives the level from the start (or from the selected piece). Refused, with the
    // first check in the status, while the checks find a problem.
    bool testDrive(bool fromSelected, bool autopilot);
    // Ends a drive and comes back to the editor as it was.
    void stopDrive();
    bool driving() const;
    TestDrive* drive() const { return drive_.get(); }
    const std::optional<DriveResult>& lastDrive() const { return lastDrive_; }

    // ---- the autopilot check
    bool checkWithAutopilot();
    AutopilotCheck& autopilotCheck() { return check_; }

    // ---- the view
    CameraMode cameraMode() const { return cameraMode_; }
    void toggleCamera();
    struct CameraPose {
        sc::Vec3 position;
        float yaw = 0, pitch = 0, distance = 0;
        CameraMode mode = CameraMode::Orbit;
        bool operator==(const CameraPose&) const = default;
    };
    CameraPose cameraPose() const;

protected:
    void onStart() override;
    void onFrame() override;
    void onLateFrame() override;
    void onDestroyed() override;

private:
    // The screen's panels, each with its controls wired to the session.
    void buildTopBar(sc::Object& canvas);
    void buildPalette(sc::Object& canvas);
    void buildLevelBar(sc::Object& canvas);
    void buildPieceList(sc::Object& canvas);
    void buildInspector(sc::Object& canvas);
    // A button of the screen whose listener, "EditorSession.<name>", runs `op`.
    sc::Button& button(sc::Object* parent, const std::string& name, sc::UiRect r, sc::Color c, const std::string& label,
                       int size, std::function<void()> op);
    void refresh();
    void rebuildPreview();
    void refreshScreen();
    void refreshPieceList(const std::vector<LevelCheck>& problems);
    void refreshInspector();
    void placeCamera();
    void handleKeys();
    void say(std::string text);
    void driveEnded(const DriveResult& result);
    void fileChanged(const std::filesystem::path& file);
    void watchFile();
    sc::Vec3 pieceCentre(int piece) const;

    LevelEditor editor_;
    std::optional<std::filesystem::path> file_;
    std::string savedText_;  // what this editor last wrote to its file (its own save is no outside change)
    int watchId_ = 0;
    uint64_t shownRevision_ = ~uint64_t{0};
    int shownSelection_ = -2;
    int selectedProp_ = 0;
    std::string status_;
    CameraMode cameraMode_ = CameraMode::Orbit;
    float orbitYaw_ = 35, orbitPitch_ = 35, orbitDistance_ = 90;
    sc::Vec3 freePosition_{0, 30, -40};
    float freeYaw_ = 0, freePitch_ = 20;
    std::vector<TrackLayout::PieceStart> starts_;
    std::vector<float> lengths_;
    sc::Ref<sc::Object> preview_, camera_, canvas_;
    sc::Ref<TestDrive> drive_;
    std::optional<DriveResult> lastDrive_;
    AutopilotCheck check_;
    bool checking_ = false;
    // The revision BACK last warned of changes not saved at (a later edit warns again).
    uint64_t warnedAt_ = ~uint64_t{0};
};

// Builds the "LevelEditor" scene on the workshop's editFile.
void buildEditorScene(sc::Engine& engine, LevelWorkshop& workshop);

}  // namespace game
