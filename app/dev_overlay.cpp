/*
 * Keeps a ring of recent frame times and draws a Dear ImGui window from them, the caller's report
 * and live engine state. frame() records whether or not the overlay is shown, while redraw() draws
 * the stored report again without adding a sample or changing the tick delta. Both reach draw(),
 * which runs one whole ImGui frame from NewFrame to RenderDrawData. handle() passes input to ImGui
 * and tells the caller whether to keep the event from the game. The ImGui context and its two
 * backends live as long as the object, so the window and GL context must outlive it.
 */
#include "dev_overlay.hpp"

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "engine/prefs/memory_prefs.hpp"
#include "engine/prefs/sqlite_prefs.hpp"

namespace app {

namespace {

constexpr int kHistory = 240;              // frames in the graph
constexpr double kPrefsRefreshSeconds = 1;  // the store is read again at most this often
constexpr int kMaxDepth = 12;

// The concrete store type decides how the entries are listed. `listable` tells an empty store from
// one of another type, as both give an empty vector.
std::vector<sc::PrefEntry> readPrefs(sc::Prefs& prefs, bool& listable) {
    listable = true;
    if (auto* sqlite = dynamic_cast<sc::SqlitePrefs*>(&prefs)) return sqlite->entries();
    if (auto* memory = dynamic_cast<sc::MemoryPrefs*>(&prefs)) return memory->entries();
    listable = false;
    return {};
}

void objectTree(const sc::Object& o, int depth) {
    // ImGui does not display what follows "##" but hashes it into the item's ID, so the address
    // keeps siblings with equal names apart.
    const std::string label = o.name() + (o.activeInHierarchy() ? "" : "  (inactive)") + "##" +
                              std::to_string(reinterpret_cast<uintptr_t>(&o));
    // At kMaxDepth an object is shown as a leaf even if it has children, which bounds the
    // recursion.
    const bool leaf = o.children().empty() || depth >= kMaxDepth;
    ImGuiTreeNodeFlags flags = leaf ? ImGuiTreeNodeFlags_Leaf | ImGuiTreeNodeFlags_NoTreePushOnOpen : 0;
    if (!o.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.6f, 0.6f, 0.6f, 1));
    const bool open = ImGui::TreeNodeEx(label.c_str(), flags);
    if (!o.activeInHierarchy()) ImGui::PopStyleColor();
    // This asks about the last submitted item, so it must come before the children are drawn.
    if (ImGui::IsItemHovered()) {
        const sc::Vec3 p = o.position();
        ImGui::SetTooltip("%s\ntag %s, layer %d, %zu components\nposition %.2f %.2f %.2f", o.path().c_str(),
                          o.tag().c_str(), o.layer(), o.components().size(), p.x, p.y, p.z);
    }
    // Leaves carry NoTreePushOnOpen, so a TreePop for them would unbalance ImGui's ID stack.
    if (open && !leaf) {
        for (const sc::Object* c : o.children()) objectTree(*c, depth + 1);
        ImGui::TreePop();
    }
}

}  // namespace

struct DevOverlay::Impl {
    std::array<float, kHistory> times{};
    // The slot written next, which holds the oldest sample once the ring has filled.
    int next = 0;
    uint64_t lastTicks = 0;
    int ticksThisFrame = 0;
    std::vector<sc::PrefEntry> prefs;
    bool prefsListable = true;
    // Far in the past, so the first opening of the settings section reads the store at once.
    double prefsReadAt = -1e9;
    FrameReport last;
};

DevOverlay::DevOverlay(SDL_Window* window, void* glContext) : impl_(std::make_unique<Impl>()) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing written beside the game
    ImGui::StyleColorsDark();
    // The backends attach to the current ImGui context, so it has to be created first.
    ImGui_ImplSDL2_InitForOpenGL(window, glContext);
    ImGui_ImplOpenGL3_Init("#version 330 core");
}

DevOverlay::~DevOverlay() {
    // Reverse order of the constructor: the backends still need the context while they shut down.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

bool DevOverlay::handle(const SDL_Event& event) {
    if (!visible_) return false;
    ImGui_ImplSDL2_ProcessEvent(&event);
    // ImGui works these flags out in NewFrame, so they reflect the windows as last drawn.
    const ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL: return io.WantCaptureMouse;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT: return io.WantCaptureKeyboard;
        default: return false;
    }
}

void DevOverlay::frame(sc::Engine& engine, const FrameReport& report) {
    Impl& d = *impl_;
    d.times[size_t(d.next)] = report.seconds * 1000.0f;
    d.next = (d.next + 1) % kHistory;
    const uint64_t ticks = engine.time().physicsTickCount();
    // The first call counts all ticks since the engine's count began, because lastTicks starts at
    // 0.
    d.ticksThisFrame = int(ticks - d.lastTicks);
    d.lastTicks = ticks;
    d.last = report;
    if (visible_) draw(engine, report);
}

void DevOverlay::redraw(sc::Engine& engine) {
    if (visible_) draw(engine, impl_->last);
}

void DevOverlay::draw(sc::Engine& engine, const FrameReport& report) {
    Impl& d = *impl_;

    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(430, 600), ImGuiCond_FirstUseEver);
    ImGui::Begin("Developer (F3)");

    std::array<float, kHistory> ordered{};
    // Unrolls the ring from oldest to newest: with next = 5, i = 0 reads slot 5 and i = 239 reads
    // slot 4. Slots not yet filled show as 0.
    for (int i = 0; i < kHistory; ++i) ordered[size_t(i)] = d.times[size_t((d.next + i) % kHistory)];
    float worst = *std::max_element(ordered.begin(), ordered.end());
    ImGui::Text("%.1f ms  %.0f fps   worst of %d: %.1f ms", report.seconds * 1000, report.seconds > 0 ? 1 / report.seconds : 0,
                kHistory, worst);
    // The scale reaches at least 50 ms, so small jitter stays small; a worst frame of 80 ms raises
    // the top to 80.
    ImGui::PlotLines("##frames", ordered.data(), kHistory, 0, "frame time (ms)", 0, std::max(50.0f, worst),
                     ImVec2(-1, 70));
    const sc::Time& t = engine.time();
    ImGui::Text("physics ticks: %d this frame, %llu in all", d.ticksThisFrame,
                static_cast<unsigned long long>(t.physicsTickCount()));
    ImGui::Text("frame %llu, time scale %.2f, game %.1f s, real %.1f s", static_cast<unsigned long long>(t.frameCount()),
                t.timeScale(), t.time(), t.unscaledTime());
    ImGui::Text("draw calls: %d world + %d screens", report.worldDrawCalls, report.uiDrawCalls);
    ImGui::Text("instances %d, shadow casters %d, particles %d", report.instances, report.shadowInstances,
                report.particles);
    ImGui::TextWrapped("%s, %dx MSAA, vsync %s", report.renderer, report.msaaSamples, report.vsync ? "on" : "off");

    if (ImGui::CollapsingHeader("Scene", ImGuiTreeNodeFlags_DefaultOpen)) {
        ImGui::Text("%s (build index %d)", engine.scenes().activeName().c_str(), engine.scenes().activeIndex());
        for (const sc::Object* r : engine.roots()) objectTree(*r, 0);
    }
    if (ImGui::CollapsingHeader("Saved settings")) {
        // The second test covers a clock that has gone back; without it the list would stay stale
        // until the clock passed the old reading time.
        if (t.unscaledTime() - d.prefsReadAt >= kPrefsRefreshSeconds || t.unscaledTime() < d.prefsReadAt) {
            d.prefs = readPrefs(engine.prefs(), d.prefsListable);
            d.prefsReadAt = t.unscaledTime();
        }
        if (!d.prefsListable) ImGui::TextUnformatted("this store cannot list its keys");
        // EndTable may be called only when BeginTable returned true.
        if (ImGui::BeginTable("prefs", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders)) {
            for (const sc::PrefEntry& e : d.prefs) {
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(e.key.c_str());
                ImGui::TableNextColumn();
                if (const auto* i = std::get_if<int32_t>(&e.value))
                    ImGui::Text("%d", *i);
                else
                    ImGui::Text("\"%s\"", std::get<std::string>(e.value).c_str());
            }
            ImGui::EndTable();
        }
    }
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace app
