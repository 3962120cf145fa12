#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "platform/object.hpp"

namespace game {

// The screen-file node that builds `object` and its children as they are now: what a
// designer starts from when a screen written in code moves into data/screens/. Only
// fields that differ from their defaults are written.
nlohmann::ordered_json exportScreenNode(const sc::Object& object);

// A screen file's text as people write it: one field a line, lists of numbers and names on
// one line, whole numbers without a decimal point.
std::string screenFileText(const nlohmann::ordered_json& file);

}  // namespace game
