#pragma once
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace sc {

using Json = nlohmann::json;

// A request the automation interface refuses; its message goes back as {"ok":false,"error":...}.
class AutomationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The commands of the automation interface by name. A handler gets the whole request
// object and returns the fields of its reply ("ok":true is added for it); it throws
// AutomationError to refuse.
class AutomationCommands {
public:
    using Handler = std::function<Json(const Json& request)>;
    void add(std::string name, std::string help, Handler handler) {
        commands_[std::move(name)] = Entry{std::move(help), std::move(handler)};
    }
    const Handler* find(const std::string& name) const {
        auto it = commands_.find(name);
        return it == commands_.end() ? nullptr : &it->second.handler;
    }
    struct Entry {
        std::string help;
        Handler handler;
    };
    const std::map<std::string, Entry>& all() const { return commands_; }

private:
    std::map<std::string, Entry> commands_;
};

}  // namespace sc
