// The whole script surface, one row per class: the class sits at its module
// path, and every member listed for it is reachable the way scripts use it (a
// function is called, a value is read, a read-write value also written, an
// enumeration member is a value of that enumeration). The check reads the
// VM's own class tables, so instance members are found without creating an
// object. All misses are reported at once.

#include "engine/script/ClassInfo.h"
#include "tests/game/scripting/ScriptingFixture.h"

#include <lua.hpp>

#include <string>
#include <vector>

namespace {

using engine::script::Box;
using engine::script::ClassInfo;
using engine::script::TestBox;

// The kind decides which fields of Found are looked at in Mismatch. The value kinds differ in how
// strict they are: kConstant rejects a getter, kReadOnly and kReadWrite look at the setter, and
// kVariable asks only that the name is a value.
enum class Kind {
  kFunction,    // static function, instance method or New
  kConstant,    // read-only value fixed at registration
  kReadOnly,    // property or variable with no setter
  kReadWrite,   // property or variable with a setter
  kVariable,    // property or variable, writability not fixed by the table
  kEnumMember,  // a value of the row's own enumeration
};

// One expected name of a row. The name is looked up on the row's class and then on its bases, so
// an inherited member may be listed under the derived class.
struct Member {
  std::string name;
  Kind kind;
};

// The path does two jobs: it is walked through the global tables, and it must equal the name
// stored in the class found there. A row with no members is still useful, since the class itself,
// its enumeration flag and its metamethods are checked.
struct Row {
  const char* path;
  std::vector<Member> members;
  bool enumeration = false;
};

std::vector<Member> Functions(std::initializer_list<const char*> names) {
  std::vector<Member> out;
  for (const char* n : names) out.push_back({n, Kind::kFunction});
  return out;
}

// Gives one kind to a whole list of names. A class with mixed kinds calls this once per kind and
// puts the lists together with Join.
std::vector<Member> Values(Kind kind, std::initializer_list<const char*> names) {
  std::vector<Member> out;
  for (const char* n : names) out.push_back({n, kind});
  return out;
}

// Keeps the order of the parts and drops no duplicates, so a name given twice is checked twice and
// a miss of it is reported twice.
std::vector<Member> Join(std::initializer_list<std::vector<Member>> parts) {
  std::vector<Member> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Adds the IntToEnum function that every enumeration row needs and sets the enumeration flag, so a
// row made here lists only its member names.
Row Enumeration(const char* path, std::initializer_list<const char*> names) {
  return {path, Join({Functions({"IntToEnum"}), Values(Kind::kEnumMember, names)}), true};
}

// Load + kind + Sync/Async + optional FromBundle; the last four kinds load
// synchronously only.
std::vector<Member> ResourceLoads() {
  // Eight kinds have two timings and two sources, which gives 32 names, and four kinds have one
  // timing and two sources, which gives 8, so the list holds 40. One of them is
  // LoadSpriteAsyncFromBundle.
  std::vector<Member> out;
  for (const char* kind : {"GameObject", "GameObjects", "Sprite", "Sprites", "Texture", "Textures", "AudioClip",
                           "AudioClips", "Material", "Materials", "Shader", "Shaders"}) {
    // The prefix test covers the singular and the plural at once: "Material" also matches
    // "Materials". A new kind that starts with either word would be taken as synchronous only.
    bool syncOnly = std::string(kind).starts_with("Material") || std::string(kind).starts_with("Shader");
    for (const char* timing : {"Sync", "Async"}) {
      if (syncOnly && std::string(timing) == "Async") continue;
      for (const char* from : {"", "FromBundle"})
        out.push_back({std::string("Load") + kind + timing + from, Kind::kFunction});
    }
  }
  return out;
}

// Adding a class or a member to the script surface means adding it here; the test looks for what
// is listed and does not notice extra names in the class tables.
std::vector<Row> SurfaceTable() {
  return {
      // Static classes and plain classes.
      {"LuaFramework.AppConst",
       Join({Values(Kind::kConstant, {"DebugMode", "LuaBundleMode", "TimerInterval", "GameFrameRate"}),
             Values(Kind::kReadOnly, {"AppName", "ExtName", "RetargetFile", "RetargetKey", "SubPath", "AppContentPath",
                                      "AppDataPath", "AppContentUrl", "AppDataUrl"}),
             Values(Kind::kReadWrite, {"PubVer", "WebUrl", "CheckUrl", "logFlag", "needUpdate", "AppStoreCheck", "Abp",
                                       "CenterUrl", "DeclareUrl"})})},
      {"LuaFramework.Util", Join({Functions({"New",
                                             "GetTime",
                                             "md5",
                                             "md5file",
                                             "ClearMemory",
                                             "ClearCache",
                                             "NetStatus",
                                             "Shutdown",
                                             "NumberString",
                                             "CallMethod",
                                             "FillAmountChangeValue",
                                             "ClearChild",
                                             "StartDotweenAnimation",
                                             "PauseDotweenAnimation",
                                             "LoadShaderMaterial",
                                             "StartScrollView",
                                             "FreshScrollView",
                                             "JumpToDataIndex",
                                             "RecycleAllCells",
                                             "ButtonOnOff",
                                             "ImageOnOff",
                                             "SetSpineOrder",
                                             "LoadMap",
                                             "MoveBounds",
                                             "CanMove",
                                             "GetTileCenterPosition",
                                             "GetAutoTileByPosition",
                                             "GetTileIdxByPosition",
                                             "GetTilePosition",
                                             "RemoveFogOfWarWithFade",
                                             "GetFileText",
                                             "SetTextColor",
                                             "SetTextAlignment",
                                             "SetLayoutElementPreferredHeight",
                                             "GrayAndCancelClick",
                                             "GetContSizeImmediate",
                                             "ConvertPosBetweenCam"}),
                                  Values(Kind::kReadOnly, {"NetAvailable", "IsWifi"})})},
      {"LuaFramework.LuaHelper", Functions({"GetType", "GetPanelManager", "GetResManager", "GetNetManager",
                                            "GetMusicManager", "OnCallLuaFunc", "OnJsonCallFunc"})},
      {"LuaTools", Functions({"GetPeer",
                              "GetAncestor",
                              "GetAncestorSiblingIndex",
                              "SetActive",
                              "GetTextPreferredSize",
                              "SetLocalPosition",
                              "GetLocalPosition",
                              "SetPosition",
                              "GetPosition",
                              "SetSizeDelta",
                              "GetSizeDelta",
                              "SetSize",
                              "SetAnchoredPosition",
                              "GetAnchoredPosition",
                              "GetRectSize",
                              "SetLocalScale",
                              "GetLocalScale",
                              "SetLocalPosAndScale",
                              "SetWorldPosAndScale",
                              "SetParent",
                              "DestroyChild",
                              "ChangeLayer",
                              "Gray",
                              "CancelClick",
                              "GrayAndCancelClick",
                              "GetContSizeImmediate"})},
      {"LuaTween",
       Functions({"New", "MoveLocalTo", "MoveLocalToDelay", "RotateLocalToDelay", "MoveTo", "PunchTo", "MoveSpiral",
                  "FadeOutSpine", "GradualNum", "GradualSlider", "FadeOutSprite", "FadeOutGraphic", "ScaleTo",
                  "ScaleToDelay", "KillTween", "KillTweenByID", "ScaleToEx", "SmoothSliderValue"})},
      {"AppDataUtil", Functions({"GetInt", "GetFloat", "GetString", "SetInt", "SetFloat", "SetString", "SaveData",
                                 "DeleteData", "InitFile", "DeleteFile", "ClearFiles"})},
      {"MySDK", Join({Functions({"New", "BindSDK", "InitSDK", "DoLogin", "AutomaticLogin", "DoLogout", "DoExit",
                                 "SubmitGameRole", "ShowPrivacy", "GetChanelID", "GetChannelName",
                                 "IsChannelHasExitDialog", "IsInitSuccessful", "IsSwitched"}),
                      Values(Kind::kReadOnly, {"Publish", "BT", "Area", "Cash", "Node", "Sdk"})})},

      // Managers.
      {"LuaFramework.LuaManager",
       Functions({"InitStart", "DoFile", "CallFunction", "GetLuaState", "GetFunction", "GetTable", "LuaGC", "Close"})},
      {"LuaFramework.ResourceManager",
       Join({Functions({"Initialize", "InitPrimaryBundles", "UnloadAssetBundle", "UnloadAsset"}), ResourceLoads()})},
      {"LuaFramework.PanelManager",
       Join({Functions(
                 {"FitPanel", "CreatePanel", "PreloadPanel", "DestroyPanel", "ClosePanel", "ShowWalls", "HideWalls"}),
             Values(Kind::kReadOnly, {"GuiCamera", "Canvas", "Windows", "Pops", "Walls", "Current"})})},
      {"LuaFramework.NetworkManager",
       Functions({"OnInit", "Unload", "CallMethod", "AddEvent", "SendConnect", "CloseConnect", "IsConnected",
                  "ConnectMine", "CloseMine", "HttpRead", "SendMessage", "SendMineMessage"})},
      {"LuaFramework.MusicManager",
       Functions({"Init", "PlayBackground", "PlayMusic", "PlaySfx", "LoadAudioClip", "CanPlayBackSound",
                  "CanPlaySoundEffect", "CloseSounds", "OpenSounds", "GetSoundsStatus", "SoundsToggle"})},
      {"LuaFramework.GameManager", {}},
      {"LuaFramework.LuaBehaviour",
       Join({Functions({"AddClick", "AddPointerDown", "AddPointerUp", "AddPointerMove", "AddPointerClick",
                        "AddOnScroll", "AddScrollRectValueChanged", "AddPointerBeginDrag", "AddPointerDrag",
                        "AddPointerEndDrag", "AddToggleGroupClick", "AddCellViewVisibilityChanged", "ClearClick"}),
             Values(Kind::kVariable, {"ViewType"})})},
      {"Manager", {}},
      {"View", Functions({"OnMessage"})},
      {"Base", {}},

      // Scene components.
      {"MineGame",
       Functions({"Init", "InitNodesStatus", "SaveNodesStatus", "SetNodeStatus", "GetNodeStatus", "GetNodeRowAndCol",
                  "Refresh", "GetNodePos", "ConvertPosToId", "GetNeighour", "IsNeighour", "Distance", "InitCamFollow",
                  "StartCamFollow", "ReadBattleReport", "SaveBattleReport"})},
      {"MoveBattleBg", Functions({"StartMove", "EndMove", "ChangeMoveBg"})},
      {"CameraFollower", Join({Functions({"SetTarget", "SetBound", "ScreenToLocalPoint", "SetCullingMask"}),
                               Values(Kind::kVariable, {"smooth", "_offset"})})},
      {"ScrollController",
       Functions({"StartScrollView", "FlushScrollView", "UpdateScrollView", "JumpTo", "RecycleAllCells", "Direction"})},
      {"CellView", {}},
      {"CutOutGraphic", Functions({"SetMaskThrough", "SetMaskPosAndSizeDelta", "ResetMaskSizeZero"})},
      {"SceneText", Values(Kind::kVariable, {"text", "fontSize", "sortingOrder"})},
      {"TextSpacing", Values(Kind::kVariable, {"textSpacing"})},
      {"PolygonBoundImage", Functions({"IsRaycastLocationValid"})},
      {"CanvasReceiver", Functions({"AddClick", "RemoveClick", "SetClickable"})},
      {"AnimationClipTriggerListener", Functions({"GetListener", "AddEventListener", "RemoveEventListener"})},
      {"ParticleController", Functions({"AddSortingOrder", "SetSortingOrder", "Play", "Stop", "SetSortingLayer"})},
      {"ParticleOrder", Functions({"ChangeParticleOrder"})},
      {"ParticleScaler", Functions({"ScaleParticle", "FlushScale"})},
      {"PlayParticleCtr",
       Join({Functions({"AddSortOrder", "Play", "Stop", "SetSortingLayer"}), Values(Kind::kVariable, {"root"})})},
      {"SpineController",
       Functions({"SetAnimation", "ClearAnimation", "SetSortingOrder", "SetFlipX", "SetTimeScale", "GetAnimation",
                  "SetAnimationName", "SetSortingLayer", "SetEventListener", "RemoveEventListener"})},
      {"UIRendererCtrl", Join({Functions({"CanvasRender", "CanvasCull", "SetCanvasAlpha", "SetCanvasColor"}),
                               Values(Kind::kVariable, {"_canvasColor"})})},
      {"BloodController", Functions({"SetTarget", "SetAmount"})},

      // Enumerations.
      Enumeration("AreaSymbol", {"Inland", "Outland"}),
      Enumeration("CashSymbol", {"Rmb", "Dollar"}),
      Enumeration("BTSymbol", {"BT_1", "BT_2", "BT_3"}),
      Enumeration("PublishSymbol", {"Release", "Song"}),
      // The two further channel SDKs and the channels are this build's names.
      Enumeration("SDKSymbol", {"Default", "Quick", "Union", "Lite"}),
      Enumeration("NodeSymbol", {"None", "Official", "Market", "Partner", "Union", "Promo", "Trial", "Beta", "Preview",
                                 "Overseas", "Web"}),
  };
}

// What one name resolves to for scripts, looked up the way the class's
// __index does: methods first, then static and instance accessors, up the
// chain of bases.
struct Found {
  // While this stays false the other fields mean nothing, and Mismatch reports the name as missing
  // before it reads them.
  bool present = false;
  bool function = false;
  bool accessor = false;  // a getter runs (else a stored constant)
  bool writable = false;
  // Set when the stored value is an enumeration box, to the class of that box; null for functions,
  // getters and other constants.
  const ClassInfo* enumOf = nullptr;
};

// Pushes registry[ref][name].
void PushEntry(lua_State* L, int ref, const char* name) {
  // Leaves exactly one new value on the stack, nil when the name is absent, because the table is
  // removed from below it. The caller has to pop that value.
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  lua_getfield(L, -1, name);
  lua_remove(L, -2);
}

// Tests for nil and not for truth, so a stored false counts as an entry. The stack is left as it
// was found.
bool HasEntry(lua_State* L, int ref, const char* name) {
  PushEntry(L, ref, name);
  bool has = !lua_isnil(L, -1);
  lua_pop(L, 1);
  return has;
}

// The nearest class wins: a name found on the derived class hides the same name on a base, even
// when one is a function and the other a value. For a name that is nowhere, the loop runs past the
// last base and the default Found is returned.
Found Resolve(lua_State* L, const ClassInfo* cls, const char* name) {
  Found f;
  for (const ClassInfo* c = cls; c && !f.present; c = c->base) {
    PushEntry(L, c->table, name);
    // Functions are tried before accessors on each class, so a name in both is reported as a
    // function. Anything in this table that is not a function is ignored here and the search goes
    // on.
    if (lua_isfunction(L, -1)) {
      f.present = f.function = true;
      lua_pop(L, 1);
      break;
    }
    lua_pop(L, 1);
    // Each getter table is paired with the setter table of the same sort, so a static value is
    // never called writable because of an instance setter with the same name.
    for (auto [get, set] : {std::pair{c->statics, c->staticSetters}, std::pair{c->getters, c->setters}}) {
      PushEntry(L, get, name);
      // The search goes by the getter side alone. A name that has only a setter is passed over and
      // ends up as missing, since a script could not read it.
      if (!lua_isnil(L, -1)) {
        f.present = true;
        // A light userdata marks a getter that runs on each read; any other value in the table is
        // the constant itself.
        f.accessor = lua_islightuserdata(L, -1);
        f.writable = HasEntry(L, set, name);
        // The box is read while the value is still on the stack. Its class is what later tells a
        // true member from a value of some other enumeration.
        const Box* box = TestBox(L, -1);
        if (box && box->kind == Box::kEnum) f.enumOf = box->cls;
      }
      lua_pop(L, 1);
      // Leaves only the inner loop, after the pop, so the stack stays level. The outer loop then
      // ends through its own test of present.
      if (f.present) break;
    }
  }
  return f;
}

// Empty when the member is what the table says, else why not.
std::string Mismatch(const Found& f, Kind kind, const ClassInfo* cls) {
  // The order of the tests matters: absence first, then the split between function and value, so
  // the switch below only sees names that exist and hold a value.
  if (!f.present) return "missing";
  if (kind == Kind::kFunction) return f.function ? "" : "a value, not a function";
  if (f.function) return "a function, not a value";
  switch (kind) {
    case Kind::kConstant: return f.accessor ? "a property, not a constant" : "";
    // Only writability counts here, so a value stored at registration passes as read-only too.
    // kConstant is the kind that insists on a stored value.
    case Kind::kReadOnly: return f.writable ? "writable" : "";
    case Kind::kReadWrite: return f.writable ? "" : "read-only";
    // Compares class pointers and not names, so AreaSymbol.Inland passes only if its box points to
    // the very ClassInfo that was found at the path "AreaSymbol".
    case Kind::kEnumMember: return f.enumOf == cls ? "" : "not a member value of the enumeration";
    // kVariable ends here: being present and not a function, both settled above, is all it asks.
    default: return "";
  }
}

// The class published at path, or null with the reason in why.
const ClassInfo* ClassAt(lua_State* L, const std::string& path, std::string& why) {
  // The walk starts at the table of globals and keeps exactly one value on the stack, the table or
  // value reached so far.
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  size_t start = 0;
  while (true) {
    size_t dot = path.find('.', start);
    // For "LuaFramework.Util" the first pass finds the dot at 12 and takes "LuaFramework", then
    // start becomes 13 and the second pass takes "Util" and leaves the loop. A path without a dot
    // takes one pass.
    std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    // Indexing nil here would raise a Lua error outside any protected call, so the type is tested
    // first. If the global LuaFramework were absent, the second pass would report that there is no
    // table on the way to 'Util'.
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      why = "no table on the way to '" + part + "'";
      return nullptr;
    }
    lua_getfield(L, -1, part.c_str());
    lua_remove(L, -2);
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  // A class table's guard keeps its class as the first upvalue of __index.
  const ClassInfo* cls = nullptr;
  // lua_getmetatable pushes nothing when there is no metatable, so the two pops at the end of this
  // block belong inside it. They remove __index and the metatable, and the last pop below removes
  // the value itself.
  if (lua_istable(L, -1) && lua_getmetatable(L, -1)) {
    lua_getfield(L, -1, "__index");
    // Only a C function is asked for its upvalue, because the first upvalue of a Lua function
    // could be anything. lua_getupvalue pushes nothing when there is none, so its pop sits inside
    // the condition.
    if (lua_iscfunction(L, -1) && lua_getupvalue(L, -1, 1)) {
      cls = static_cast<const ClassInfo*>(lua_touserdata(L, -1));
      lua_pop(L, 1);
    }
    lua_pop(L, 2);
  }
  lua_pop(L, 1);
  if (!cls)
    why = "not a bound class";
  else if (cls->name != path)
    why = "holds class " + cls->name;
  // A class reached under a second name is refused as well: the name in the class has to be the
  // full path, including the part before the dot. Whenever null is returned, why has been filled.
  return cls && cls->name == path ? cls : nullptr;
}

// Looks in the metatable of the class's objects, not in its method table, since Lua finds __eq and
// __tostring only there.
bool MetaHasFunction(lua_State* L, const ClassInfo* cls, const char* name) {
  PushEntry(L, cls->meta, name);
  bool has = lua_isfunction(L, -1);
  lua_pop(L, 1);
  return has;
}

class ScriptSurfaceTest : public testing_support::ScriptingFixture {};

// Walks the table once and gathers every miss in one string, so a single run shows the whole
// damage instead of stopping at the first name.
TEST_F(ScriptSurfaceTest, EveryClassAndMemberOfTheSurfaceIsReachableAsItsKind) {
  // The raw state is used without running any script, so each helper has to leave the stack level;
  // a value left behind would pile up over hundreds of members.
  lua_State* L = AddLuaManager()->GetLuaState()->state();
  std::string misses;
  for (const Row& row : SurfaceTable()) {
    std::string why;
    const ClassInfo* cls = ClassAt(L, row.path, why);
    if (!cls) {
      misses += std::string("\n  ") + row.path + ": " + why;
      // Without a class there is nothing to look members up in, so a missing class costs one line
      // in the report and not one for each of its members.
      continue;
    }
    // A wrong flag is noted but does not end the row; the members are still checked and may
    // explain the mismatch.
    if (row.enumeration != cls->isEnum) misses += std::string("\n  ") + row.path + ": enumeration mismatch";
    for (const char* meta : {"__eq", "__tostring"})
      if (!MetaHasFunction(L, cls, meta)) misses += std::string("\n  ") + row.path + ": no " + meta;
    for (const Member& m : row.members) {
      // An empty answer means the member fits. Otherwise the line joins path, name and reason, for
      // instance "MySDK.Node: writable".
      std::string bad = Mismatch(Resolve(L, cls, m.name.c_str()), m.kind, cls);
      if (!bad.empty()) misses += std::string("\n  ") + row.path + "." + m.name + ": " + bad;
    }
  }
  EXPECT_EQ(misses, "") << "unreachable script surface:" << misses;
}

// The lookup above reads the class tables directly; a script must see the
// same: functions as functions, and a writable variable takes a new value.
TEST_F(ScriptSurfaceTest, ScriptsSeeTheKindsTheTableNames) {
  LuaFramework::LuaManager* lua = AddLuaManager();
  // The two properties must answer "boolean", which shows that reading the name runs the getter
  // and does not hand the getter itself to the script.
  EXPECT_EQ(Run(lua, "return type(LuaTween.New), type(LuaFramework.Util.NetAvailable), type(LuaFramework.Util.IsWifi)"),
            (std::vector<engine::script::ScriptValue>{"function", "boolean", "boolean"}));
  // Assigning to the constant has to raise an error, which pcall turns into false. logFlag is set
  // to the opposite of its current value, so the check holds whatever it starts as, and the rawget
  // shows that the write went through the setter and left no plain entry in the class table.
  EXPECT_EQ(Run(lua, R"(
    local A = LuaFramework.AppConst
    local ok = pcall(function() A.DebugMode = 2 end)
    local before = A.logFlag
    A.logFlag = not before
    return ok, A.logFlag == not before, rawget(A, 'logFlag') == nil, tostring(AreaSymbol.IntToEnum(0)))"),
            (std::vector<engine::script::ScriptValue>{false, true, true, "Inland"}));
}

}  // namespace
