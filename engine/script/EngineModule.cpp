/*
 * Fills the global script table Engine, through which scripts reach native code. OpenEngineModule
 * drives it: the Bind functions declare C++ classes on the VM, which creates the table, then raw
 * Lua functions are stored in it, and a value script runs last to supply the vector and colour
 * classes. A std::optional parameter is an argument a script may leave out, and a property given
 * only a getter is read-only.
 */
#include "engine/script/EngineModule.h"

#include "engine/core/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/script/ScriptArray.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/ScriptInternal.h"
#include "engine/script/ScriptRoutines.h"
#include "engine/script/bind/EngineBindings.h"

#include <fmt/format.h>

namespace engine::script {
namespace {

// True for nil, for a missing argument and for an engine object's box whose handle no longer leads
// to an object. Boxes of native objects and enumeration values give false, as do plain values such
// as 0 and false.
int IsNull(lua_State* L) {
  const Box* box = TestBox(L, 1);
  lua_pushboolean(L, lua_isnoneornil(L, 1) || (box && box->kind == Box::kObject && !box->object));
  return 1;
}

// Returns one value, the resolved path or nil, so a script can test for a missing file without
// catching an error. An argument that is neither a string nor a number does raise one.
int FindScript(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  bool found = false;
  {
    auto path = VmInternals::From(L)->FindFile(name);
    if (path) {
      lua_pushlstring(L, path->data(), path->size());
      found = true;
    }
  }
  if (!found) lua_pushnil(L);
  return 1;
}

int ReportError(lua_State* L) {
  size_t n = 0;
  // The length is taken along so that text with embedded zero bytes is reported whole and does not
  // end at the first one.
  const char* text = luaL_checklstring(L, 1, &n);
  ScriptVM::ReportError(std::string(text, n));
  return 0;
}

std::vector<Component*> ComponentsInChildren(GameObject& go, std::string_view type,
                                             std::optional<bool> includeInactive) {
  return ComponentRegistry::Instance().GetComponentsInChildren(go, type, includeInactive.value_or(false));
}

// The first of the object's own components and then its children's, depth first.
Component* ComponentInChildren(GameObject& go, std::string_view type, std::optional<bool> includeInactive) {
  // Gathers the full list and keeps its head, so one lookup costs as much as listing them all, and
  // the order of that list decides which component wins.
  std::vector<Component*> all = ComponentsInChildren(go, type, includeInactive);
  return all.empty() ? nullptr : all.front();
}

// Publishes the class tree from the root down. Base ties each class to its parent, and
// ObjectPusher descends those ties to find a script class for an object whose own type is not
// registered.
void BindObjects(ScriptVM& vm) {
  vm.Class<Object>("Engine.Object")
      .Doc("Anything the engine owns: scene objects, their components, assets. A destroyed one is a dead handle.")
      .Property("name", &Object::name, &Object::set_name)
      .Method("GetInstanceID", &Object::GetInstanceID)
      .Function("Destroy", [](Object* obj, std::optional<float> delay) { Object::Destroy(obj, delay.value_or(0)); })
      .Function("DestroyImmediate", [](Object* obj) { Object::DestroyImmediate(obj); });

  vm.Class<GameObject>("Engine.GameObject")
      .Doc("A scene object: a transform, components and children.")
      .Base<Object>()
      .Function("New",
                [](std::optional<std::string> name) { return GameObject::Create(name.value_or("New Game Object")); })
      .Function("Find", [](std::string_view nameOrPath) { return GameObject::Find(nameOrPath); })
      .Function("FindWithTag", [](std::string_view tag) { return GameObject::FindWithTag(tag); })
      .Property("transform", &GameObject::transform)
      .Property("activeSelf", &GameObject::activeSelf)
      .Property("activeInHierarchy", &GameObject::activeInHierarchy)
      .Property("tag", &GameObject::tag, &GameObject::set_tag)
      .Property("layer", &GameObject::layer, &GameObject::set_layer)
      .Method("SetActive", &GameObject::SetActive)
      .Method("CompareTag", &GameObject::CompareTag)
      .Method(
          "GetComponent",
          [](GameObject& go, std::string_view type) { return ComponentRegistry::Instance().GetComponent(go, type); })
      .Method("GetComponentInChildren", &ComponentInChildren)
      .Doc("The first of the object's and its descendants' components of the type.")
      .Method("GetComponentsInChildren", &ComponentsInChildren)
      .Method("AddComponent",
              [](GameObject& go, std::string_view type) -> Component* {
                // The lambda spells out its return type because nullptr and the pointer returned
                // at the end would otherwise deduce two different types.
                std::unique_ptr<Component> component = ComponentRegistry::Instance().Create(type);
                if (!component) {
                  // An unknown type is logged and gives nil. It is not a script error, so the
                  // script runs on and has to check the result.
                  Log::Error(fmt::format("GameObject.AddComponent failed, unknown component type: {0}", type));
                  return nullptr;
                }
                // Ownership moves to the game object; the script receives a weak handle, which
                // does not keep the component alive.
                return go.AddComponent(std::move(component));
              })
      .Doc("Adds a component by its scene-file name and returns it typed; nil for an unknown name.");

  vm.Class<Component>("Engine.Component")
      .Doc("A part of a game object.")
      .Base<Object>()
      .Property("gameObject", &Component::gameObject)
      .Property("transform", &Component::transform)
      .Method("GetComponent",
              [](Component& c, std::string_view type) -> Component* {
                return c.gameObject() ? ComponentRegistry::Instance().GetComponent(*c.gameObject(), type) : nullptr;
              })
      .Doc("The first component of the type named as in scene files (\"Text\", \"Button\"), typed; nil when none.")
      .Method("GetComponentInChildren",
              [](Component& c, std::string_view type, std::optional<bool> includeInactive) -> Component* {
                return c.gameObject() ? ComponentInChildren(*c.gameObject(), type, includeInactive) : nullptr;
              })
      .Method("GetComponentsInChildren", [](Component& c, std::string_view type, std::optional<bool> includeInactive) {
        // Without a game object the result is an empty list and not nil, so a script can go
        // through it without checking first.
        return c.gameObject() ? ComponentsInChildren(*c.gameObject(), type, includeInactive)
                              : std::vector<Component*>{};
      });

  vm.Class<Behaviour>("Engine.Behaviour")
      .Doc("A component that can be enabled and disabled.")
      .Base<Component>()
      .Property("enabled", &Behaviour::enabled, &Behaviour::set_enabled)
      .Property("isActiveAndEnabled", &Component::isActiveAndEnabled);

  vm.Class<Transform>("Engine.Transform")
      .Doc("Where an object is: position, rotation and scale, local and in the world, and its children.")
      .Base<Component>()
      .Property("parent", &Transform::parent)
      .Property("root", &Transform::root)
      .Property("childCount", &Transform::childCount)
      .Property("localPosition", &Transform::localPosition, &Transform::set_localPosition)
      .Property("position", &Transform::position, &Transform::set_position)
      .Property("localScale", &Transform::localScale, &Transform::set_localScale)
      .Property("lossyScale", &Transform::lossyScale)
      .Property("localRotation", &Transform::localRotation, &Transform::set_localRotation)
      .Property("rotation", &Transform::rotation, &Transform::set_rotation)
      .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::set_localEulerAngles)
      .Property("eulerAngles", &Transform::eulerAngles, &Transform::set_eulerAngles)
      .Method("SetParent",
              [](Transform& t, Transform* parent, std::optional<bool> worldPositionStays) {
                // t:SetParent(p) means the same as t:SetParent(p, true).
                t.SetParent(parent, worldPositionStays.value_or(true));
              })
      .Method("TransformPoint", &Transform::TransformPoint)
      .Method("InverseTransformPoint", &Transform::InverseTransformPoint)
      .Method("TransformDirection", &Transform::TransformDirection)
      .Method("InverseTransformDirection", &Transform::InverseTransformDirection)
      .Method("Translate", &Transform::Translate)
      .Method("Rotate", &Transform::Rotate)
      .Method("GetChild", &Transform::GetChild)
      .Method("Find", &Transform::Find)
      .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
      .Method("SetSiblingIndex", &Transform::SetSiblingIndex);
}

// These classes are used without an instance. Their static properties call the C++ getter when
// read, so Engine.Time.time is a current value and not a copy made at registration.
void BindServices(ScriptVM& vm) {
  vm.Class<Time>("Engine.Time")
      .Doc("The frame clock.")
      .StaticProperty("time", &Time::time)
      .StaticProperty("deltaTime", &Time::deltaTime)
      .StaticProperty("unscaledTime", &Time::unscaledTime)
      .StaticProperty("unscaledDeltaTime", &Time::unscaledDeltaTime)
      .StaticProperty("realtimeSinceStartup", &Time::realtimeSinceStartup)
      .StaticProperty("frameCount", &Time::frameCount)
      .StaticProperty("timeScale", &Time::timeScale, &Time::set_timeScale);

  // The platform is handed out as its name, so scripts compare text and not an enumeration number.
  // Quit() without an argument passes exit code 0.
  vm.Class<Application>("Engine.Application")
      .Doc("The running application.")
      .StaticProperty("platform", [] { return std::string(RuntimePlatformName(Application::platform())); })
      .StaticProperty("identifier", &Application::identifier)
      .StaticProperty("version", &Application::version)
      .StaticProperty("persistentDataPath", &Application::persistentDataPath)
      .StaticProperty("packageContentPath", &Application::packageContentPath)
      .StaticProperty("targetFrameRate", &Application::targetFrameRate, &Application::set_targetFrameRate)
      .StaticProperty("isQuitting", &Application::isQuitting)
      .Function("Quit", [](std::optional<int> exitCode) { Application::Quit(exitCode.value_or(0)); });

  vm.Class<Screen>("Engine.Screen")
      .Doc("The screen in pixels.")
      .StaticProperty("width", &Screen::width)
      .StaticProperty("height", &Screen::height)
      .StaticProperty("dpi", &Screen::dpi);

  vm.Class<Log>("Engine.Log")
      .Doc("Lines for the engine log.")
      .Function("Info", [](const ScriptValue& text) { Log::Info(text.ToString()); })
      .Function("Warning", [](const ScriptValue& text) { Log::Warning(text.ToString()); })
      .Function("Error", [](const ScriptValue& text) { Log::Error(text.ToString()); });
}

// Runs engine/values and makes its classes the metatables of the vectors and
// colours native code pushes.
void BindValues(ScriptVM& vm, lua_State* L) {
  ScriptEntry entry(vm);
  lua_getglobal(L, "require");
  lua_pushliteral(L, "engine/values");
  // Calls require with one argument and keeps its one result, the module's table. With Engine
  // pushed next, the loop finds the module at -2 and Engine at -1.
  VmInternals::ProtectedCall(vm, L, 1, 1);
  lua_getglobal(L, "Engine");
  using Kind = ObjectPusher::ValueKind;
  // Each name is both the field read from the module and the one written to Engine. A kind left
  // out would keep LUA_NOREF, and its values would reach scripts as tables without a metatable.
  const std::pair<const char*, Kind> kinds[] = {{"Vector2", Kind::Vector2},       {"Vector3", Kind::Vector3},
                                                {"Color", Kind::Color},           {"Vector4", Kind::Vector4},
                                                {"Quaternion", Kind::Quaternion}, {"Rect", Kind::Rect}};
  for (const auto& [name, kind] : kinds) {
    lua_getfield(L, -2, name);
    // lua_setfield and luaL_ref each pop a value, so the class is duplicated to serve both. For
    // Vector3 the stack is now module, Engine, Vector3, Vector3, which puts Engine at -3.
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, name);
    // The registry reference keeps the class alive for native code even if a script later replaces
    // the field in Engine.
    vm.classes().objects().SetValueMeta(kind, luaL_ref(L, LUA_REGISTRYINDEX));
  }
  lua_pop(L, 2);
}

}  // namespace

// An array of 7, nil, 9 has Length 3, and arr[3] is still 9 although arr[2] is nil. The index
// arrives as a double so that At can see a fraction and answer nil.
void BindArrays(ScriptVM& vm) {
  vm.Class<ScriptArray>("Engine.Array")
      .Doc("An array handed over by native code, counted from 1.")
      .Property("Length", [](const ScriptArray& a) { return a.size(); })
      .Length([](const ScriptArray& a) { return a.size(); })
      .Indexer([](const ScriptArray& a, double i) { return a.At(i); })
      .Method("ToTable", [](const ScriptArray& a) { return a.items(); });
}

// The order matters: publishing the classes creates the Engine table fetched further down, and the
// value script runs once the native classes and functions are in place.
void OpenEngineModule(ScriptVM& vm) {
  BindObjects(vm);
  BindServices(vm);
  BindArrays(vm);
  OpenEngineBindings(vm);
  lua_State* L = vm.state();
  lua_getglobal(L, "Engine");
  lua_pushcfunction(L, IsNull);
  lua_setfield(L, -2, "IsNull");
  lua_pushcfunction(L, FindScript);
  lua_setfield(L, -2, "FindScript");
  lua_pushcfunction(L, ReportError);
  lua_setfield(L, -2, "ReportError");
  vm.routines().Register(L);
  lua_pop(L, 1);
  BindValues(vm, L);
}

}  // namespace engine::script
