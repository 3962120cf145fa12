// Writes the screen file that builds objects of a scene as the scene builders make them
// now: the first step of moving a screen written in code into data/screens/.
//
//   screen_export CONTENT_DIR SCENE PATH [PATH ...] > data/screens/name.json
//
// SCENE is a build index or a scene name; each PATH an object of that scene right after
// the frame that builds it (as the scene map sees it). One path gives "screen": node,
// several a list.
#include <cstdio>
#include <iostream>
#include <string>

#include "core/screen_export.hpp"
#include "scene_map.hpp"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: screen_export CONTENT_DIR SCENE PATH [PATH ...]\n";
        return 2;
    }
    const std::string scene = argv[2];
    int status = 1;
    bool seen = false;
    app::forEachSceneBuilt(argv[1], [&](int index, const std::string& name, sc::Engine& engine) {
        if (seen || (scene != name && scene != std::to_string(index))) return;
        seen = true;
        nlohmann::ordered_json nodes = nlohmann::ordered_json::array();
        for (int i = 3; i < argc; ++i) {
            const sc::Object* object = engine.find(argv[i]);
            if (!object) {
                std::cerr << "screen_export: no object \"" << argv[i] << "\" in scene " << name << "\n";
                return;
            }
            nodes.push_back(game::exportScreenNode(*object));
        }
        nlohmann::ordered_json file;
        file["screen"] = nodes.size() == 1 ? nodes[0] : nodes;
        std::cout << game::screenFileText(file);
        status = 0;
    });
    if (!seen) std::cerr << "screen_export: no scene \"" << scene << "\"\n";
    return status;
}
