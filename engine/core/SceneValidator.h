#pragma once
// Checks a scene or prefab document against the component registry without
// building anything, for the tools that pack such files: malformed nodes,
// unknown transform and component types, unknown fields, values of the wrong
// shape (FieldKind), and references by path into the document that name no
// object of it. References whose first name is not one of the document's
// roots point into scenes loaded beside it and are not checked.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace engine {

struct SceneProblem {
  std::string pointer;     // JSON pointer of the offending value ("/children/0/components/1/fontSize")
  std::string objectPath;  // "Root/Child", as the loader names the object
  std::string message;
};

// doc: one node, an array of nodes, or a scene file {"name": ..., "objects": [nodes]}.
std::vector<SceneProblem> ValidateScene(const nlohmann::json& doc);

// The 1-based line of each JSON pointer of a document's text (the line where
// the value starts), so a problem can name its line. Empty for text that is
// not JSON.
class JsonLines {
 public:
  explicit JsonLines(std::string_view text);
  // The line of pointer, or of its nearest parent that has one; 0 when none.
  int LineOf(std::string pointer) const;
  // "line L, column C" of a byte offset of the text (parse errors report offsets).
  static std::string Position(std::string_view text, size_t byte);

 private:
  std::unordered_map<std::string, int> lines_;
};

}  // namespace engine
