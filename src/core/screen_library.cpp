/*
 * Keeps each screen file in memory after its first load and remembers what buildAll() made from
 * it, so a saved edit can be patched into objects already on show. Building goes through loaded(),
 * which reads the file on a miss; buildAll() then records the roots together with the listeners
 * used, and reload() hands both to ScreenFile::patch.
 */
#include "core/screen_library.hpp"

#include <algorithm>
#include <stdexcept>

namespace game {

// The file is loaded before the entry is added, so one that fails to load leaves no entry and the
// next call reads it again. The returned reference stays valid while other screens are added to
// the map.
ScreenLibrary::Loaded& ScreenLibrary::loaded(const std::string& screen) {
    auto it = screens_.find(screen);
    if (it == screens_.end())
        it = screens_.emplace(screen, Loaded{std::make_shared<const ScreenFile>(ScreenFile::load(fileOf(screen))), {}})
                 .first;
    return it->second;
}

std::vector<sc::Object*> ScreenLibrary::buildAll(sc::Engine& engine, const std::string& screen, sc::Object* parent,
                                                 const ScreenListeners& listeners) {
    Loaded& entry = loaded(screen);
    std::vector<sc::Object*> roots = entry.file->build(engine, parent, listeners);
    Built copy;
    copy.listeners = listeners;
    for (sc::Object* r : roots) copy.roots.push_back(r->ref());
    // Copies whose objects are gone (an earlier scene's) are forgotten as new ones come.
    std::erase_if(entry.copies, [](const Built& b) {
        // One root still alive keeps the whole copy.
        for (const auto& r : b.roots)
            if (r) return false;
        return true;
    });
    entry.copies.push_back(std::move(copy));
    return roots;
}

sc::Object& ScreenLibrary::build(sc::Engine& engine, const std::string& screen, sc::Object* parent,
                                 const ScreenListeners& listeners) {
    std::vector<sc::Object*> roots = buildAll(engine, screen, parent, listeners);
    if (roots.empty()) throw ContentError(fileOf(screen), "screen", "builds nothing");
    return *roots.front();
}

sc::Object& ScreenLibrary::buildTemplate(sc::Engine& engine, const std::string& screen, const std::string& templateName,
                                         sc::Object* parent, const ScreenListeners& listeners,
                                         const std::string& name) {
    Loaded& entry = loaded(screen);
    // Nothing is added to entry.copies here: a reload changes the templates built after it, not
    // the ones built before.
    sc::Object& o = entry.file->buildTemplate(engine, templateName, parent, listeners, name);
    return o;
}

std::string ScreenLibrary::reload(sc::Engine& engine, const std::string& screen) {
    const auto it = screens_.find(screen);
    // A screen not loaded yet has nothing to patch; its first build will read the new file anyway.
    if (it == screens_.end()) return {};
    try {
        auto fresh = std::make_shared<const ScreenFile>(ScreenFile::load(fileOf(screen)));
        for (const Built& copy : it->second.copies) {
            std::vector<sc::Object*> roots;
            for (const auto& r : copy.roots) roots.push_back(r.get());
            fresh->patch(engine, *it->second.file, roots, copy.listeners);
        }
        // Replaced only after the loop, because patch() needs the old file to tell which fields
        // changed.
        it->second.file = std::move(fresh);
        lastError_.clear();
        return {};
    } catch (const ContentError& e) {
        lastError_ = e.what();
        return lastError_;
    }
}

std::string ScreenLibrary::screenOfFile(const std::filesystem::path& file) const {
    // Paths are compared as written: with dir_ "data/screens", the file
    // "./data/screens/main_menu.json" does not match.
    if (file.extension() != ".json" || file.parent_path() != dir_) return {};
    const std::string name = file.stem().string();
    return screens_.count(name) ? name : std::string();
}

std::vector<std::string> ScreenLibrary::loadedScreens() const {
    std::vector<std::string> out;
    for (const auto& [name, entry] : screens_) out.push_back(name);
    return out;
}

void ScreenLibrary::loadAll() {
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir_, error))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // If the folder cannot be opened the loop above runs zero times, and the error is seen here.
    if (error) throw ContentError(dir_, "", "cannot be listed: " + error.message());
    // Directory order is unspecified; sorting makes the first bad file reported the same on each
    // run.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) loaded(file.stem().string());
}

ScreenLibrary& screens(sc::Engine& engine) {
    if (ScreenLibrary* library = engine.service<ScreenLibrary>()) return *library;
    throw std::logic_error("no screen library: screens are built inside a game, which provides one");
}

}  // namespace game
