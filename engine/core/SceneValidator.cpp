/*
 * Checks a parsed scene document in one recursive walk and gathers what is wrong as a list of
 * problems, each with a JSON pointer. ValidateScene collects the root nodes first, because
 * references are resolved against them, then hands each root that is an object to Validator::Node.
 * Separately, JsonLines runs over the text with SAX events and maps pointers to lines through a
 * counter that the iterator raises and the recorder reads. Both halves escape keys with the same
 * function, so a problem's pointer can be looked up in the line map.
 */
#include "engine/core/SceneValidator.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"

#include <fmt/format.h>

#include <iterator>
#include <set>
#include <unordered_map>

namespace engine {
namespace {

using nlohmann::json;

// Worded to fit after "is" or "not" in the messages below; the integer, unsigned and float types
// share the default.
const char* KindOf(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a bool";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    case json::value_t::discarded: return "nothing";
    default: return "a number";
  }
}

// Escapes a key for use as one JSON pointer segment: "a/b~c" becomes "a~1b~0c". Working character
// by character keeps an inserted '~' from being escaped again.
std::string Escape(const std::string& key) {
  std::string out;
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

class Validator {
 public:
  explicit Validator(std::vector<const json*> roots) : roots_(std::move(roots)) {
    // Reads the member, not the parameter, which has already been moved from.
    for (const json* r : roots_) rootNames_.insert(NameOf(*r));
  }

  // Expects node to be an object; callers report other kinds themselves. The pointer addresses the
  // value in the file, while the path names the object: the first child "B" of a root "A" has a
  // pointer ending in "/children/0" and the path "A/B".
  void Node(const json& node, const std::string& pointer, const std::string& parentPath) {
    std::string path = parentPath.empty() ? NameOf(node) : parentPath + "/" + NameOf(node);
    static const std::set<std::string> kKeys = {"name",      "tag",        "layer",   "active",
                                                "transform", "components", "children"};
    // This pass covers unknown keys and the plain values; the three structured keys are accepted
    // here and checked after the loop.
    for (auto it = node.begin(); it != node.end(); ++it) {
      const std::string& key = it.key();
      std::string at = pointer + "/" + Escape(key);
      if (!kKeys.count(key)) {
        Problem(at, path, fmt::format("unknown key '{}' of an object", key));
        continue;
      }
      const json& v = it.value();
      if ((key == "name" || key == "tag") && !v.is_string())
        Problem(at, path, fmt::format("'{}' is {}, not a string", key, KindOf(v)));
      if (key == "active" && !v.is_boolean()) Problem(at, path, fmt::format("'active' is {}, not a bool", KindOf(v)));
      if (key == "layer" && !v.is_string() && !v.is_number_integer())
        Problem(at, path, fmt::format("'layer' is {}, not a layer name or number", KindOf(v)));
    }
    if (auto t = node.find("transform"); t != node.end()) {
      if (!t->is_object()) {
        Problem(pointer + "/transform", path, fmt::format("'transform' is {}, not an object", KindOf(*t)));
      } else {
        std::string type = t->value("type", std::string("Transform"));
        if (!IsTransform(type))
          Problem(pointer + "/transform/type", path, fmt::format("unknown transform type '{}'", type));
        else
          Fields(*t, type, pointer + "/transform", path);
      }
    }
    if (auto comps = node.find("components"); comps != node.end()) {
      if (!comps->is_array()) {
        Problem(pointer + "/components", path, fmt::format("'components' is {}, not an array", KindOf(*comps)));
      } else {
        for (size_t i = 0; i < comps->size(); ++i)
          ComponentEntry((*comps)[i], fmt::format("{}/components/{}", pointer, i), path);
      }
    }
    if (auto kids = node.find("children"); kids != node.end()) {
      if (!kids->is_array()) {
        Problem(pointer + "/children", path, fmt::format("'children' is {}, not an array", KindOf(*kids)));
      } else {
        for (size_t i = 0; i < kids->size(); ++i) {
          const json& child = (*kids)[i];
          std::string at = fmt::format("{}/children/{}", pointer, i);
          // Only objects are descended into, which keeps the precondition of Node.
          if (child.is_object())
            Node(child, at, path);
          else
            Problem(at, path, fmt::format("a child is {}, not an object", KindOf(child)));
        }
      }
    }
  }

  std::vector<SceneProblem> problems;

 private:
  // Unnamed nodes get a default name that also serves in paths and references. find() on a value
  // that is not an object yields end(), so the constructor may call this on malformed roots too.
  static std::string NameOf(const json& node) {
    auto n = node.find("name");
    return n != node.end() && n->is_string() ? n->get<std::string>() : "GameObject";
  }

  void Problem(std::string pointer, const std::string& path, std::string message) {
    problems.push_back({std::move(pointer), path, std::move(message)});
  }

  // Follows the base names up from type until Transform is reached. Transform itself passes even
  // without a create function; a derived type must have one, so an abstract base is refused. An
  // unregistered type never enters the loop.
  static bool IsTransform(const std::string& type) {
    const ComponentRegistry& registry = ComponentRegistry::Instance();
    for (const ComponentType* t = registry.Find(type); t;
         t = t->baseName.empty() ? nullptr : registry.Find(t->baseName))
      if (t->name == Transform::StaticTypeName())
        return t == registry.Find(type) || registry.Find(type)->create != nullptr;
    return false;
  }

  // A malformed entry or an unknown type ends the check with a single problem, since without a
  // usable type its fields cannot be looked up. A bad 'enabled' does not stop the field check.
  void ComponentEntry(const json& entry, const std::string& pointer, const std::string& path) {
    if (!entry.is_object())
      return Problem(pointer, path, fmt::format("a component is {}, not an object", KindOf(entry)));
    auto type = entry.find("type");
    if (type == entry.end() || !type->is_string()) return Problem(pointer, path, "a component without a 'type' string");
    const std::string& name = type->get_ref<const std::string&>();
    const ComponentType* found = ComponentRegistry::Instance().Find(name);
    if (!found || !found->create)
      return Problem(pointer + "/type", path, fmt::format("unknown component type '{}'", name));
    if (auto e = entry.find("enabled"); e != entry.end() && !e->is_boolean())
      Problem(pointer + "/enabled", path, fmt::format("'enabled' is {}, not a bool", KindOf(*e)));
    Fields(entry, name, pointer, path);
  }

  void Fields(const json& entry, const std::string& type, const std::string& pointer, const std::string& path) {
    for (auto it = entry.begin(); it != entry.end(); ++it) {
      const std::string& key = it.key();
      // These keys belong to the entry itself rather than to the registered fields, so looking
      // them up would report them as unknown.
      if (key == "type" || key == "enabled") continue;
      std::string at = pointer + "/" + Escape(key);
      const FieldKind* kind = ComponentRegistry::Instance().FindFieldKind(type, key);
      if (!kind) {
        Problem(at, path, fmt::format("{} has no field '{}'", type, key));
      } else if (!kind->Accepts(it.value())) {
        Problem(at, path, fmt::format("{}.{} takes {}, not {}", type, key, kind->text, KindOf(it.value())));
      } else if (kind->shape == FieldKind::Shape::ObjectRef) {
        Reference(it.value(), at, path, type + "." + key);
      }
    }
  }

  // Resolves "Root/Child/Text" by picking the roots named "Root" and then walking "Child" and
  // "Text" through their children.
  void Reference(const json& value, const std::string& pointer, const std::string& path, const std::string& field) {
    std::string target;
    if (value.is_string())
      target = value.get<std::string>();
    else if (value.is_object() && value["ref"].is_string())
      target = value["ref"].get<std::string>();
    else
      return;
    size_t slash = target.find('/');
    std::string first = target.substr(0, slash);
    if (!rootNames_.count(first)) return;
    // Several roots may share the name, so the reference is good as soon as one of them leads to
    // the end of the path.
    for (const json* root : roots_) {
      if (NameOf(*root) != first) continue;
      const json* at = root;
      std::string rest = slash == std::string::npos ? std::string() : target.substr(slash + 1);
      while (at && !rest.empty()) {
        size_t s = rest.find('/');
        std::string name = rest.substr(0, s);
        rest = s == std::string::npos ? std::string() : rest.substr(s + 1);
        // Empty segments are skipped, as Transform::Find does: "A//B" means "A/B".
        if (name.empty()) continue;
        const json* next = nullptr;
        if (auto kids = at->find("children"); kids != at->end() && kids->is_array())
          for (const json& k : *kids)
            if (k.is_object() && NameOf(k) == name) {
              next = &k;
              // The first child of that name is taken and later namesakes are not tried, which
              // matches Transform::Find.
              break;
            }
        at = next;
      }
      // Still non-null here means that each segment found its child.
      if (at) return;
    }
    Problem(pointer, path, fmt::format("{} refers to '{}', which names no object of this file", field, target));
  }

  std::vector<const json*> roots_;
  std::set<std::string> rootNames_;
};

// SAX events to the line each value starts on, keyed by JSON pointer.
class LineRecorder : public nlohmann::json_sax<json> {
 public:
  // Both pointers are borrowed and must outlive the parse; line is the counter that
  // CountingIterator advances.
  explicit LineRecorder(const int* line, std::unordered_map<std::string, int>* out) : line_(line), out_(out) {}

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override { return Open(false); }
  // Only remembers the key; the event of its value follows and records the pointer.
  bool key(string_t& k) override {
    stack_.back().key = Escape(k);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(true); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  // One open array or object: index is used for arrays, key for objects.
  struct Level {
    std::string pointer;
    bool array = false;
    size_t index = 0;
    std::string key;
  };
  // Pointer of the value about to be reported. Outside any container that is the document itself,
  // whose pointer is empty.
  std::string Here() {
    if (stack_.empty()) return "";
    Level& l = stack_.back();
    return l.pointer + "/" + (l.array ? std::to_string(l.index) : l.key);
  }
  // emplace leaves an existing entry alone, so a key repeated within an object keeps its first
  // line.
  void Record(const std::string& pointer) { out_->emplace(pointer, *line_); }
  void Advance() {
    if (!stack_.empty() && stack_.back().array) ++stack_.back().index;
  }
  bool Value() {
    Record(Here());
    Advance();
    return true;
  }
  // Recorded before the contents are read, so a container gets the line of its opening bracket.
  bool Open(bool array) {
    std::string pointer = Here();
    Record(pointer);
    stack_.push_back({pointer, array, 0, {}});
    return true;
  }
  // The closed container may itself be an array element, so the index of the enclosing level moves
  // on after the pop. In [[1],2] the 1 is "/0/0"; closing the inner array raises the outer index,
  // and the 2 is "/1".
  bool Close() {
    stack_.pop_back();
    Advance();
    return true;
  }

  const int* line_;
  std::unordered_map<std::string, int>* out_;
  std::vector<Level> stack_;
};

// Characters of a text, counting the lines passed as the parser reads them.
class CountingIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  // Copies share one counter, so each newline must be passed by one copy only.
  CountingIterator(const char* at, int* line) : at_(at), line_(line) {}
  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    // Tested before the step, so a newline counts once it has been passed.
    if (*at_ == '\n') ++*line_;
    ++at_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const CountingIterator& o) const { return at_ == o.at_; }
  bool operator!=(const CountingIterator& o) const { return at_ != o.at_; }

 private:
  const char* at_;
  int* line_;
};

}  // namespace

// The pointers run parallel to the roots, and the roots point into doc, which must stay unchanged
// during the check.
std::vector<SceneProblem> ValidateScene(const json& doc) {
  std::vector<const json*> roots;
  std::vector<std::string> pointers;
  auto add = [&](const json& list, const std::string& prefix) {
    for (size_t i = 0; i < list.size(); ++i) {
      roots.push_back(&list[i]);
      pointers.push_back(prefix + "/" + std::to_string(i));
    }
  };
  if (doc.is_array()) {
    add(doc, "");
  } else if (doc.is_object() && doc.contains("objects")) {
    if (doc["objects"].is_array()) add(doc["objects"], "/objects");
  } else if (doc.is_object()) {
    roots.push_back(&doc);
    // A lone node is the document itself, so its keys have pointers such as "/name".
    pointers.push_back("");
  }
  // Built after the roots are complete, since a reference in the first root may name the last one.
  Validator v(roots);
  if (roots.empty())
    v.problems.push_back({"", "", fmt::format("the document is {}, not a node or a scene", KindOf(doc))});
  for (size_t i = 0; i < roots.size(); ++i) {
    if (roots[i]->is_object())
      v.Node(*roots[i], pointers[i], "");
    else
      v.problems.push_back({pointers[i], "", fmt::format("a root is {}, not an object", KindOf(*roots[i]))});
  }
  // A member of a local is not moved implicitly on return, hence the explicit move.
  return std::move(v.problems);
}

JsonLines::JsonLines(std::string_view text) {
  int line = 1;
  LineRecorder recorder(&line, &lines_);
  CountingIterator first(text.data(), &line), last(text.data() + text.size(), &line);
  // The last argument turns off strict parsing, so text after the first complete value is no
  // failure. A failed parse drops the entries already recorded.
  if (!json::sax_parse(first, last, &recorder, nlohmann::detail::input_format_t::json, false)) lines_.clear();
}

// Cuts one segment per round, down to the empty pointer of the document. A non-empty pointer must
// begin with '/', or there would be nothing to cut at.
int JsonLines::LineOf(std::string pointer) const {
  while (true) {
    if (auto it = lines_.find(pointer); it != lines_.end()) return it->second;
    if (pointer.empty()) return 0;
    pointer.resize(pointer.rfind('/'));
  }
}

std::string JsonLines::Position(std::string_view text, size_t byte) {
  byte = std::min(byte, text.size());
  int line = 1;
  size_t lineStart = 0;
  for (size_t i = 0; i < byte; ++i)
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  return fmt::format("line {}, column {}", line, byte - lineStart + 1);
}

}  // namespace engine
