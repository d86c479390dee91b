#include "engine/script/ApiReference.h"

#include "engine/script/ClassRegistry.h"
#include "engine/script/ScriptVM.h"

#include <fmt/format.h>

#include <cctype>

#include <vector>

namespace engine::script {
namespace {

constexpr const char* kGenerated =
    "Generated from the script registrations by `ApiReferencePages` "
    "(engine/script/ApiReference.h); do not edit. After changing a binding, regenerate with "
    "`UPDATE_API_DOCS=1 ctest -R ApiReference`.";

std::string ModuleOf(const std::string& name) {
  size_t dot = name.find('.');
  return dot == std::string::npos ? "Globals" : name.substr(0, dot);
}

class Writer {
 public:
  explicit Writer(const ClassRegistry& classes) : classes_(classes) {}

  std::string Type(const TypeRef& t) const {
    std::string name = t.builtin;
    if (t.type) {
      const ClassInfo* cls = classes_.Find(std::type_index(*t.type));
      if (cls && !cls->name.empty()) name = cls->name;
    }
    if (t.array) name += "[]";
    if (t.optional) name += "?";
    return name;
  }

  // "(a: number, b: string?) -> Vector2"; skip leaves out the object of a method.
  std::string Signature(const Callable& c, size_t skip) const {
    std::string out = "(";
    for (size_t i = skip; i < c.params.size(); ++i) {
      if (i > skip) out += ", ";
      out += Type(c.params[i]);
    }
    out += ")";
    if (std::string r = Type(c.result); r != "nil") out += " → " + r;
    return out;
  }

  void Member(const ClassInfo::Member& m, std::string& out) const {
    using K = ClassInfo::Member;
    auto row = [&](const std::string& name, const char* kind, const std::string& type, const char* fallback) {
      const std::string& text = m.description.empty() ? std::string(fallback) : m.description;
      out += fmt::format("| `{}` | {} | {} | {} |\n", Escape(name), kind, Escape(type), Escape(text));
    };
    switch (m.kind) {
      case K::kMethod:
      case K::kFunction: {
        bool method = m.kind == K::kMethod;
        bool ctor = m.functions && m.functions->constructor;
        const char* kind = ctor ? "constructor" : method ? "method" : "function";
        const char* fallback = ctor     ? "Makes a new one."
                               : method ? "Called on an instance (obj:Name)."
                                        : "Called on the class.";
        for (const auto& overload : m.functions->overloads)
          row(m.name, kind, Signature(*overload, method ? 1 : 0), fallback);
        break;
      }
      case K::kProperty:
      case K::kStaticProperty: {
        bool isStatic = m.kind == K::kStaticProperty;
        std::string type = m.getter ? Type(m.getter->result) : "any";
        const char* kind =
            isStatic ? (m.setter ? "static property" : "static read-only") : (m.setter ? "property" : "read-only");
        row(m.name, kind, type, m.setter ? "Readable and writable." : "Readable.");
        break;
      }
      case K::kConstant: row(m.name, "constant", "", "A fixed value."); break;
      case K::kEnumValue: row(m.name, "value", "", "A value of the enumeration."); break;
    }
  }

  void Class(const ClassInfo& cls, std::string& out) const {
    out += fmt::format("\n## {}\n\n", cls.name);
    std::string what = cls.isEnum ? "Enumeration" : cls.engineObject ? "Engine object" : "Native object";
    if (cls.base && !cls.base->name.empty())
      what += fmt::format(", derives from [{}](#{})", cls.base->name, Anchor(cls.base->name));
    out += what + ".";
    if (!cls.description.empty()) out += " " + cls.description;
    out += "\n";
    if (cls.members.empty()) return;
    out += "\n| Member | Kind | Type or signature | Description |\n|---|---|---|---|\n";
    for (const auto& m : cls.members) Member(m, out);
  }

  static std::string Anchor(const std::string& name) {
    std::string a;
    for (char c : name)
      if (c != '.') a += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return a;
  }

 private:
  static std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c == '|') out += "\\";
      out += c;
    }
    return out;
  }
  const ClassRegistry& classes_;
};

}  // namespace

std::map<std::string, std::string> ApiReferencePages(ScriptVM& vm) {
  Writer writer(vm.classes());
  std::map<std::string, std::vector<const ClassInfo*>> modules;
  for (const ClassInfo* cls : vm.classes().Published()) modules[ModuleOf(cls->name)].push_back(cls);
  std::map<std::string, std::string> pages;
  std::string index = fmt::format(
      "# Script API reference\n\n{}\n\nVectors, colours, rotations and rectangles (`Vector2`, `Vector3`, `Vector4`, "
      "`Color`, `Quaternion`, `Rect`) are script tables with their arithmetic, made by the layer's value script; see "
      "[docs/scripting.md](../scripting.md).\n\n| Module | Classes |\n|---|---|\n",
      kGenerated);
  for (const auto& [module, classes] : modules) {
    std::string page = fmt::format("# {}\n\n{}\n", module, kGenerated);
    std::string names;
    for (const ClassInfo* cls : classes) {
      writer.Class(*cls, page);
      if (!names.empty()) names += ", ";
      names += fmt::format("[{}]({}.md#{})", cls->name, module, Writer::Anchor(cls->name));
    }
    index += fmt::format("| [{0}]({0}.md) | {1} |\n", module, names);
    pages[module + ".md"] = std::move(page);
  }
  pages["README.md"] = std::move(index);
  return pages;
}

}  // namespace engine::script
