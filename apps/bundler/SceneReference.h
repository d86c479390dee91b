#pragma once
// The reference of the scene and prefab format, generated from the component
// registry (every type registered when it runs, with its fields and what each
// takes), and the check of scene files against it.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace bundler {

// docs/scene-format.md: Markdown, deterministic for one registry.
std::string SceneFormatReference();

// Appends to *errors one line per problem of doc, the parsed text of file:
// "FILE:LINE: OBJECT: what".
void AppendSceneErrors(const std::string& file, std::string_view text, const nlohmann::json& doc,
                       std::vector<std::string>* errors);

// Checks scene or prefab files; one line per problem ("FILE:LINE: OBJECT: what") in *errors.
bool CheckSceneFiles(const std::vector<std::string>& files, std::vector<std::string>* errors);

}  // namespace bundler
