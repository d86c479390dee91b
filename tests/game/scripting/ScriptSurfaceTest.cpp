// The functions of the script binding table for the panels, the audio, the
// script-backed components and the helper surfaces: each listed name is
// reachable from scripts under its module path.

#include "tests/game/scripting/ScriptingFixture.h"

namespace {

struct Row {
  const char* cls;
  std::vector<const char*> functions;
};

class ScriptSurfaceTest : public testing_support::ScriptingFixture {};

TEST_F(ScriptSurfaceTest, EveryListedFunctionIsBound) {
  const Row rows[] = {
      {"LuaFramework.Util",
       {"New",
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
        "ButtonOnOff",
        "ImageOnOff",
        "SetSpineOrder",
        "GetFileText",
        "SetTextColor",
        "SetTextAlignment",
        "SetLayoutElementPreferredHeight",
        "GrayAndCancelClick",
        "GetContSizeImmediate",
        "ConvertPosBetweenCam"}},
      {"LuaFramework.LuaHelper",
       {"GetType", "GetPanelManager", "GetResManager", "GetNetManager", "GetMusicManager", "OnCallLuaFunc",
        "OnJsonCallFunc"}},
      {"LuaTools",
       {"GetPeer",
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
        "GetContSizeImmediate"}},
      {"LuaTween",
       {"New", "MoveLocalTo", "MoveLocalToDelay", "RotateLocalToDelay", "MoveTo", "PunchTo", "MoveSpiral",
        "FadeOutSpine", "GradualNum", "GradualSlider", "FadeOutSprite", "FadeOutGraphic", "ScaleTo", "ScaleToDelay",
        "KillTween", "KillTweenByID", "ScaleToEx", "SmoothSliderValue"}},
      {"LuaFramework.PanelManager",
       {"FitPanel", "CreatePanel", "PreloadPanel", "DestroyPanel", "ClosePanel", "ShowWalls", "HideWalls"}},
      {"LuaFramework.MusicManager",
       {"Init", "PlayBackground", "PlayMusic", "PlaySfx", "LoadAudioClip", "CanPlayBackSound", "CanPlaySoundEffect",
        "CloseSounds", "OpenSounds", "GetSoundsStatus", "SoundsToggle"}},
      {"LuaFramework.LuaBehaviour",
       {"AddClick", "AddPointerDown", "AddPointerUp", "AddPointerMove", "AddPointerClick", "AddOnScroll",
        "AddScrollRectValueChanged", "AddPointerBeginDrag", "AddPointerDrag", "AddPointerEndDrag",
        "AddToggleGroupClick", "AddCellViewVisibilityChanged", "ClearClick"}},
      {"CanvasReceiver", {"AddClick", "RemoveClick", "SetClickable"}},
      {"AnimationClipTriggerListener", {"GetListener", "AddEventListener", "RemoveEventListener"}},
  };
  LuaFramework::LuaManager* lua = AddLuaManager();
  for (const Row& row : rows) {
    for (const char* f : row.functions) {
      SCOPED_TRACE(std::string(row.cls) + "." + f);
      EXPECT_EQ(Run(lua, std::string("return type(") + row.cls + "." + f + ")"),
                std::vector<engine::script::ScriptValue>{"function"});
    }
  }
  EXPECT_EQ(Run(lua, "return type(LuaFramework.Util.NetAvailable), type(LuaFramework.Util.IsWifi)"),
            (std::vector<engine::script::ScriptValue>{"boolean", "boolean"}));
}

}  // namespace
