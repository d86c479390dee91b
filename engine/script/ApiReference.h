#pragma once
// The API reference of a VM's script surface, generated from its class
// registrations: one Markdown page per script module (the first part of a
// class's script name; names without one form the page "Globals"), listing
// each class and enumeration with its members, their kinds, argument and
// result types and a one-line description, plus an index page (README.md).
// The pages are a function of the registrations only, so a test can compare
// them with the committed docs/api/.

#include <map>
#include <string>

namespace engine::script {

class ScriptVM;

// File name (as "Engine.md") -> page text.
std::map<std::string, std::string> ApiReferencePages(ScriptVM& vm);

}  // namespace engine::script
