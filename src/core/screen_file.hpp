#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/content_error.hpp"
#include "platform/engine.hpp"

// A screen's layout as data: data/screens/<name>.json holds the tree of UI objects a
// scene builder used to write out in code (rectangles, anchors, colours, fonts, texts,
// sprites, controls, children). The builder loads it and wires behaviours and listeners to
// the objects by name; nothing in the file runs code except the listeners it names.
//
// A node:
//   { "name": "Play", "rect": [x, y, w, h], "anchor": [ax, ay], "active": false,
//     "image":  { "color": [r, g, b, a] | "palette name", "sprite": "s", "fill": 1, "passesTouches": true },
//     "text":   { "text": "PLAY", "size": 28, "align": "left|center|right", "color": ..., "plain": true },
//     "button": { "locked": true, "listeners": ["MainMenu.Play"] },
//     "slider": { "min": 0, "max": 1, "value": 0, "whole": true, "locked": true },
//     "toggle": { "on": true },
//     "scroll": { "horizontalPosition": 0, "verticalPosition": 1, "horizontal": true, "vertical": false,
//                 "content": "Child/Path" },
//     "group":  { "locked": true, "passesTouches": true, "alpha": 1 },
//     "modal":  { "focus": "Child/Path" },
//     "key":    { "code": 276, "name": "LeftArrow" },
//     "unrecorded": true,
//     "children": [ nodes ] }
// A file: { "palette": { "name": [r, g, b, a] }, "screen": node | [nodes],
//           "templates": { "Name": node } }.
// Rects are in the 1280x720 reference layout, measured from the parent's anchor point.
namespace game {

// The listeners a scene offers its screens, by the name a file's button lists. The name is
// also the listener's description, which the scene map and the automation show.
using ScreenListeners = std::map<std::string, std::function<void()>>;

// A parsed, validated screen file. Every error is a ContentError naming the file, the
// line and the field ("screens/main_menu.json:14: screen.children[2].rect: ...").
class ScreenFile {
public:
    static ScreenFile load(const std::filesystem::path& file);
    static ScreenFile parse(const std::filesystem::path& file, const std::string& text);

    const std::filesystem::path& path() const { return path_; }
    // The top-level nodes the file builds ("screen"), in order.
    const std::vector<nlohmann::json>& nodes() const { return nodes_; }
    const nlohmann::json* templateNode(const std::string& name) const;

    // Builds every top-level node under `parent`, in file order; returns the objects built.
    std::vector<sc::Object*> build(sc::Engine& engine, sc::Object* parent, const ScreenListeners& listeners) const;
    // Builds one template under `parent`, named `name` when that is not empty.
    sc::Object& buildTemplate(sc::Engine& engine, const std::string& templateName, sc::Object* parent,
                              const ScreenListeners& listeners, const std::string& name = {}) const;

    // Brings objects built from `before` to what this file says, changing only what the
    // file changed, so what the game set since (a score, a hidden panel) stays unless the
    // designer edited that very field. Nodes new in this file are built; nodes it dropped
    // stay until the scene is built again. `roots` are the objects `before` built.
    void patch(sc::Engine& engine, const ScreenFile& before, const std::vector<sc::Object*>& roots,
               const ScreenListeners& listeners) const;

private:
    std::filesystem::path path_;
    std::vector<nlohmann::json> nodes_;
    std::map<std::string, nlohmann::json> templates_;
};

}  // namespace game
