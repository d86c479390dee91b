// The engine's components as scripts see them: typed by their scene-file
// names, their fields written and read back, their events fired by injected
// input, in a real VM.

#include "engine/EngineTypes.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/script/ScriptVM.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/ScriptTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using namespace engine::script;

namespace {

// Runs Lua snippets against scene objects built in C++, so one live object can be checked from
// both sides: a test writes through a script and reads the native component, or the reverse.
// GoogleTest builds a fresh fixture for each test, so VM, globals and collected errors start anew
// every time. Errors raised inside script callbacks have no C++ caller to return to; they arrive
// in `errors` through the observer.
class EngineSurfaceTest : public ui_test::UiFixture {
 protected:
  // The observer is installed before the VM starts, so whatever it reports while starting is
  // collected too.
  EngineSurfaceTest() {
    RegisterEngineTypes();
    // The observer is set on the ScriptVM class, not on this VM, and the lambda holds `this`. It
    // must therefore be taken out again before the fixture dies.
    ScriptVM::SetErrorObserver([this](const std::string& text) { errors.push_back(text); });
    vm.Start();
  }
  // A destructor body runs before the members are destroyed, so the observer is gone while
  // `errors` still exists. Without this, a later report would push into a dead vector.
  ~EngineSurfaceTest() override { ScriptVM::SetErrorObserver(nullptr); }
  // Each call is its own chunk: locals end with it, while globals stay in the VM for the next
  // call. Tests rely on this to keep handles such as `label` or `button` between frames.
  std::vector<ScriptValue> Run(const std::string& code) { return vm.DoString(code); }

  // Must stay declared before `vm`, since members are initialised in declaration order and the
  // reference binds to what this pointer owns.
  ScriptVM::Ptr owner = ScriptVM::Create();
  ScriptVM& vm = *owner;
  std::vector<std::string> errors;
};

// Writes a value to each listed field, reads it back and compares it in Lua. Mismatches are
// gathered into one string instead of stopping at the first, so a single run names every field
// that lost its value.
TEST_F(EngineSurfaceTest, EveryFieldAScriptWritesReadsBackThroughTheTypedComponent) {
  // One object per component type, each with a rect transform.
  const char* types[] = {"Text",
                         "Image",
                         "RawImage",
                         "Button",
                         "Toggle",
                         "ToggleGroup",
                         "Slider",
                         "ScrollRect",
                         "InputField",
                         "Canvas",
                         "CanvasScaler",
                         "HorizontalLayoutGroup",
                         "GridLayoutGroup",
                         "LayoutElement",
                         "ContentSizeFitter",
                         "Mask"};
  // The "T" prefix is what the script's `get` looks up under the canvas. The components themselves
  // are added there on first use. Types not in this list, such as Camera, get a root object with
  // the prefix "R" instead.
  for (const char* t : types) UiRect(std::string("T") + t, {0, 0}, {100, 100});
  // Cases of one type share one component, so their order matters: the slider's limits become 2
  // and 10 before 5 is written, and "abc" fits the later limit of 5 characters. Fractions are ones
  // a 32-bit float holds exactly, such as 0.25 or 1.5. A value like 0.1 could come back slightly
  // changed from a float field and fail the plain `~=`. RectTransform cases all use the transform
  // of TText.
  auto r = Run(R"(
    local V2, C, R = Engine.Vector2, Engine.Color, Engine.Rect
    local cases = {
      {"Text", "text", "hello"}, {"Text", "fontSize", 30}, {"Text", "color", C(1, 0, 0, 0.5)},
      {"Text", "alignment", Engine.TextAnchor.MiddleCenter}, {"Text", "fontStyle", Engine.FontStyle.Bold},
      {"Text", "lineSpacing", 1.5}, {"Text", "supportRichText", false}, {"Text", "raycastTarget", false},
      {"RectTransform", "anchoredPosition", V2(10, 20)}, {"RectTransform", "sizeDelta", V2(120, 40)},
      {"RectTransform", "anchorMin", V2(0.25, 0)}, {"RectTransform", "anchorMax", V2(0.75, 1)},
      {"RectTransform", "pivot", V2(0, 1)},
      {"Image", "fillAmount", 0.5}, {"Image", "type", Engine.Image.Type.Filled}, {"Image", "preserveAspect", true},
      {"Image", "color", C(0, 1, 0, 1)},
      {"RawImage", "uvRect", R(0, 0, 0.5, 0.25)},
      {"Button", "interactable", false},
      {"Toggle", "isOn", true},
      {"ToggleGroup", "allowSwitchOff", true},
      {"Slider", "maxValue", 10}, {"Slider", "minValue", 2}, {"Slider", "value", 5}, {"Slider", "wholeNumbers", true},
      {"ScrollRect", "vertical", false}, {"ScrollRect", "elasticity", 0.25},
      {"ScrollRect", "movementType", Engine.ScrollRect.MovementType.Clamped},
      {"InputField", "text", "abc"}, {"InputField", "characterLimit", 5}, {"InputField", "readOnly", true},
      {"Canvas", "sortingOrder", 3}, {"Canvas", "overrideSorting", true},
      {"CanvasScaler", "matchWidthOrHeight", 0.5}, {"CanvasScaler", "referenceResolution", V2(640, 360)},
      {"HorizontalLayoutGroup", "spacing", 4}, {"HorizontalLayoutGroup", "childControlWidth", false},
      {"HorizontalLayoutGroup", "padding", Engine.Vector4(1, 2, 3, 4)},
      {"HorizontalLayoutGroup", "childAlignment", Engine.TextAnchor.LowerRight},
      {"GridLayoutGroup", "cellSize", V2(50, 60)}, {"GridLayoutGroup", "constraintCount", 3},
      {"LayoutElement", "preferredWidth", 120}, {"LayoutElement", "flexibleHeight", 1},
      {"LayoutElement", "ignoreLayout", true},
      {"ContentSizeFitter", "horizontalFit", Engine.ContentSizeFitter.FitMode.PreferredSize},
      {"Mask", "showMaskGraphic", false},
      {"Camera", "depth", 2}, {"Camera", "orthographic", true}, {"Camera", "backgroundColor", C(0.5, 0.5, 0.5, 1)},
      {"Camera", "clearFlags", Engine.CameraClearFlags.SolidColor}, {"Camera", "rect", R(0, 0, 0.5, 1)},
      {"SpriteRenderer", "color", C(1, 1, 1, 0.5)}, {"SpriteRenderer", "flipX", true},
      {"SpriteRenderer", "sortingOrder", 7}, {"MeshRenderer", "sortingOrder", 2},
      {"AudioSource", "volume", 0.5}, {"AudioSource", "loop", true},
      {"ParticleSystem", "emissionRate", 5}, {"ParticleSystem", "startColor", C(1, 0.5, 0, 1)},
      {"ParticleSystem", "startSize", 2}, {"ParticleSystem", "simulationSpeed", 0.5},
      {"SkeletonAnimation", "timeScale", 2}, {"SkeletonAnimation", "loop", false},
      {"VideoPlayer", "isLooping", true}, {"VideoPlayer", "targetMaterialProperty", "_Tex"},
    }
    local failures = {}
    local function get(typeName)
      if typeName == "RectTransform" then return GameObject.Find("Canvas/TText").transform end
      local go = GameObject.Find("Canvas/T" .. typeName) or GameObject.Find("R" .. typeName)
                 or GameObject.New("R" .. typeName)
      return go:GetComponent(typeName) or go:AddComponent(typeName)
    end
    for _, c in ipairs(cases) do
      local comp = get(c[1])
      comp[c[2]] = c[3]
      local back = comp[c[2]]
      if back ~= c[3] then
        failures[#failures + 1] = string.format("%s.%s: wrote %s, read %s", c[1], c[2], tostring(c[3]), tostring(back))
      end
    end
    return table.concat(failures, "\n")
  )");
  // An empty string means no mismatch. `at` throws if the script returned nothing, so a chunk
  // without a result cannot pass unnoticed.
  EXPECT_EQ(r.at(0), "");
  // Reads two of the fields natively as well. The round trip alone would also succeed if the
  // script side merely remembered what it was given.
  auto* text = GameObject::Find("Canvas/TText")->GetComponent<Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), "hello");
  EXPECT_EQ(text->fontSize(), 30);
}

// Checks that the different ways to reach a component give the same typed object, that a base
// class name finds derived components, and that an unknown or absent type gives nil instead of an
// error.
TEST_F(EngineSurfaceTest, ComponentsComeBackTypedFromEveryLookup) {
  RectTransform* panel = UiRect("Panel", {0, 0}, {200, 100});
  RectTransform* label = UiRect("Label", {0, 0}, {200, 100}, panel);
  label->gameObject()->AddComponent<Text>();
  // "Graphic" matches both the panel's Image and the label's Text, hence a count of 2. The object
  // itself comes before its child, so the Text is `all[2]`. The label gets its Text from C++, the
  // panel its Image from the script, so both origins are covered.
  auto r = Run(R"(
    local panel = GameObject.Find("Canvas/Panel")
    local added = panel:AddComponent("Image")
    local inChildren = panel:GetComponentInChildren("Text")
    local all = panel:GetComponentsInChildren("Graphic")
    local viaComponent = added:GetComponentInChildren("Text")
    return tostring(added), inChildren.fontSize, #all, all[2] == inChildren, viaComponent == inChildren,
           panel.transform.sizeDelta.x, panel:GetComponent("RectTransform") == panel.transform,
           panel:GetComponentInChildren("Slider") == nil, panel:AddComponent("NoSuchThing") == nil
  )");
  // The values follow the order of the return statement. 14 is the font size of a Text nobody has
  // changed, and 200 is the panel's width given to UiRect.
  EXPECT_EQ(r, (std::vector<ScriptValue>{"Panel (Image)", 14, 2, true, true, 200, true, true, true}));

  // An asset handed over by native code (as a loader would) goes into a field.
  Texture2D texture(8, 4);
  // The sprite refers to the texture, so the texture is declared first and outlives it.
  Sprite sprite(&texture, Rect(0, 0, 8, 4));
  Run(R"(function Show(s)
    local image = GameObject.Find("Canvas/Panel"):GetComponent("Image")
    image.sprite = s
    image:SetNativeSize()
    return image.sprite == s, s.texture.width, image.rectTransform.sizeDelta.x
  end)");
  // The sprite goes in as a plain Object*, yet the script reads `s.texture`, so its class has to
  // be found from the object itself and not from the C++ argument type. Both 8s come from the 8x4
  // image: the texture's width, then the width SetNativeSize gives the rect.
  EXPECT_EQ(vm.GetFunction("Show").CallResults(static_cast<Object*>(&sprite)), (std::vector<ScriptValue>{true, 8, 8}));
  // Compares addresses: the field must hold the very sprite passed in, not a copy.
  EXPECT_EQ(panel->gameObject()->GetComponent<Image>()->sprite(), &sprite);
}

// Pins the exact text of the errors a script sees for a bad value, a read-only field, an unknown
// member, bad method arguments and a destroyed object. Changing the wording in the binding layer
// means changing it here.
TEST_F(EngineSurfaceTest, WrongArgumentsRaiseTheLayersErrorNotACrash) {
  UiRect("Label", {0, 0}, {100, 30})->gameObject()->AddComponent<Text>();
  Run("label = GameObject.Find('Canvas/Label'):GetComponent('Text')");
  // For fields, the message names the class that declares the member, not the one the script
  // holds: `color` on a Text is reported as Engine.Graphic.color. An unknown member has no
  // declaring class, so there the object's own class is named. 1e40 is a valid Lua number but
  // exceeds the range of both int and 32-bit float.
  const std::pair<const char*, const char*> cases[] = {
      {"label.fontSize = 'big'", "invalid value for Engine.Text.fontSize"},
      {"label.fontSize = 1e40", "invalid value for Engine.Text.fontSize"},
      {"label.color = 3", "invalid value for Engine.Graphic.color"},
      {"label.rectTransform = nil", "Engine.Graphic.rectTransform is read-only"},
      {"label.onClick = 1", "Engine.Text has no member 'onClick'"},
      // Numbers naming no value of an enumeration would index past tables.
      {"label.alignment = 42", "invalid value for Engine.Text.alignment"},
      {"label.rectTransform:SetSizeWithCurrentAnchors(5, 10)",
       "invalid arguments to method: Engine.RectTransform.SetSizeWithCurrentAnchors"},
      {"Engine.Tween.Move(label.transform, Vector3(1, 1, 1), 1):SetLoops(2, 7)",
       "invalid arguments to method: Engine.Tween.SetLoops"},
  };
  for (const auto& [code, message] : cases) EXPECT_EQ(testing_support::ScriptErrorOf(vm, code), message) << code;
  // The global `label` still refers to the component after this. The access that follows must be
  // caught by the binding before it reaches the freed object.
  GameObject::DestroyImmediate(GameObject::Find("Canvas/Label"));
  EXPECT_EQ(testing_support::ScriptErrorOf(vm, "return label.text"), "Engine.Text.text: the object has been destroyed");
}

// Follows a press from injected input through a frame into script handlers, then checks how the
// event treats failing, duplicate, removed and nil handlers and an event kept after its button is
// destroyed.
TEST_F(EngineSurfaceTest, PressingTheButtonWithInjectedInputChangesTheText) {
  RectTransform* panel = UiRect("Panel", {0, 0}, {200, 100});
  RectTransform* buttonRect = UiRect("Button", {0, 0}, {200, 100}, panel);
  buttonRect->gameObject()->AddComponent<Image>();
  buttonRect->gameObject()->AddComponent<Button>();
  UiRect("Label", {0, 0}, {200, 30}, buttonRect)->gameObject()->AddComponent<Text>();
  // The failing handler is added first on purpose: the second one runs only if an error in one
  // handler doesn't end the call. A handler is known by its function together with its self value,
  // so adding the same pair again has no effect. The self value is passed as the first argument,
  // which is how `handler` finds the count in `counter`.
  Run(R"(
    local panel = GameObject.Find("Canvas/Panel")
    local label = panel:GetComponentInChildren("Text")
    button = panel:GetComponentInChildren("Button")
    presses = 0
    button.onClick:AddListener(function() error("first handler fails") end)
    handler = function(self) self.presses = self.presses + 1 label.text = "pressed " .. self.presses end
    counter = {presses = 0}
    button.onClick:AddListener(handler, counter)
    button.onClick:AddListener(handler, counter)
  )");
  // The frame's pointer state reads as the injected input left it.
  const char* state =
      "local p = Engine.Input.pointerPosition "
      "return Engine.Input.pointerDown, Engine.Input.pointerUp, Engine.Input.pointerHeld, p.x, p.y";
  UiInput::PointerDown(ScreenOf({0, 0}));
  engine.Step();
  // Down and held are both true in the frame of the press. 640, 360 is the middle of the 1280x720
  // test screen, where ScreenOf puts the origin.
  EXPECT_EQ(Run(state), (std::vector<ScriptValue>{true, false, true, 640, 360}));
  UiInput::PointerUp(ScreenOf({0, 0}));
  engine.Step();
  // One frame later the press flag has gone and the release flag has taken its place, while the
  // position stays.
  EXPECT_EQ(Run(state), (std::vector<ScriptValue>{false, true, false, 640, 360}));
  auto* label = GameObject::Find("Canvas/Panel/Button/Label")->GetComponent<Text>();
  EXPECT_EQ(label->text(), "pressed 1") << "the same handler and self added twice is called once";
  // One press gives one report, from the failing handler. The label text above shows that the next
  // handler still ran.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Button.onClick: "), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("first handler fails"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("stack traceback"), std::string::npos) << errors[0];

  // The four results depend on left-to-right evaluation. First there are two listeners, the
  // failing one and the handler with `counter`. Removing that pair succeeds, removing the same
  // function without its self finds nothing, and one listener is left.
  EXPECT_EQ(Run("return button.onClick.listenerCount, button.onClick:RemoveListener(handler, counter), "
                "button.onClick:RemoveListener(handler), button.onClick.listenerCount"),
            (std::vector<ScriptValue>{2, true, false, 1}));
  Tap(ScreenOf({0, 0}));
  EXPECT_EQ(label->text(), "pressed 1") << "a removed handler is not called";
  // The second tap reaches the failing handler again, which raises the total from 1 to 2 and
  // proves the tap arrived. Without it, the unchanged label could just mean that nothing was
  // pressed.
  EXPECT_EQ(errors.size(), 2u);
  EXPECT_EQ(testing_support::ScriptErrorOf(vm, "button.onClick:AddListener(nil)"),
            "Button.onClick: a handler must be a function");
  // Keeps the event object itself in a global, apart from the button, so that its own check for a
  // destroyed owner is tested.
  Run("held = button.onClick");
  GameObject::DestroyImmediate(buttonRect->gameObject());
  EXPECT_EQ(testing_support::ScriptErrorOf(vm, "held:AddListener(handler)"),
            "Button.onClick: the object has been destroyed")
      << "an event kept past its component";
}

// Collects the events of four controls in one list, so their order is checked along with their
// values.
TEST_F(EngineSurfaceTest, ValueChangeEditAndSubmitEventsReachScriptHandlers) {
  for (const char* name : {"Toggle", "Slider", "Scroll", "Input"}) UiRect(name, {0, 0}, {100, 100});
  // Taller than its 100-unit parent, so there are 300 units to scroll and the vertical position
  // can change.
  RectTransform* content = UiRect("Content", {0, 0}, {100, 400}, GameObject::Find("Canvas/Scroll")->transform());
  (void)content;
  // Of the rects at the centre, this one is given an Image, which makes it the target of the tap
  // below.
  GameObject::Find("Canvas/Input")->AddComponent<Image>();
  GameObject::Find("Canvas/Input")->AddComponent<InputField>();
  // Setting a value from a script notifies listeners just as user input does. SetIsOnWithoutNotify
  // is the exception, and is called here so that a second toggle entry would show up as a failure.
  Run(R"(
    seen = {}
    local function log(name) return function(v) seen[#seen + 1] = name .. "=" .. tostring(v) end end
    local toggle = GameObject.Find("Canvas/Toggle"):AddComponent("Toggle")
    local slider = GameObject.Find("Canvas/Slider"):AddComponent("Slider")
    local scroll = GameObject.Find("Canvas/Scroll"):AddComponent("ScrollRect")
    input = GameObject.Find("Canvas/Input"):GetComponent("InputField")
    scroll.content = GameObject.Find("Canvas/Scroll/Content").transform
    toggle.onValueChanged:AddListener(log("toggle"))
    slider.onValueChanged:AddListener(log("slider"))
    scroll.onValueChanged:AddListener(log("scroll"))
    input.onValueChanged:AddListener(log("edit"))
    input.onEndEdit:AddListener(log("end"))
    input.onSubmit:AddListener(log("submit"))
    toggle.isOn = true
    toggle:SetIsOnWithoutNotify(false)
    slider.value = 0.25
    input.text = "hi"
    scroll.verticalNormalizedPosition = 0
  )");
  Tap(ScreenOf({0, 0}));  // focuses the input field
  UiInput::Submit();
  engine.Step();
  auto r = Run("return table.concat(seen, ' ')");
  // The toggle appears once, because the silent change adds nothing. Submitting reports the text
  // first and then ends the edit, in that order.
  EXPECT_EQ(r.at(0), "toggle=true slider=0.25 edit=hi scroll=(0.00, 0.00) submit=hi end=hi");
  EXPECT_TRUE(errors.empty());
}

}  // namespace

namespace {

// The value types: every case is an expression and the text it must print as.
TEST_F(EngineSurfaceTest, ValueTypesCarryTheirArithmetic) {
  // The numbers can be checked by hand: (2, 3, 6) has magnitude 7 because 4 + 9 + 36 = 49. Adding
  // a Vector2 to a Rect moves it and keeps its size, while multiplying scales all four values.
  const std::pair<const char*, const char*> cases[] = {
      {"Vector2(1, 2) + Vector2(3, 4)", "(4.00, 6.00)"},
      {"Vector2(1, 2) - Vector2(3, 4)", "(-2.00, -2.00)"},
      {"Vector2(1, 2) * 2", "(2.00, 4.00)"},
      {"2 * Vector2(1, 2)", "(2.00, 4.00)"},
      {"Vector2(1, 2) / 2", "(0.50, 1.00)"},
      {"-Vector2(1, 2)", "(-1.00, -2.00)"},
      {"Vector2(3, 4).magnitude", "5"},
      {"Vector2(3, 4).normalized", "(0.60, 0.80)"},
      {"Vector2(3, 4).sqrMagnitude", "25"},
      {"Vector2.Dot(Vector2(1, 2), Vector2(3, 4))", "11"},
      {"Vector2.Distance(Vector2(0, 0), Vector2(3, 4))", "5"},
      {"Vector2.Lerp(Vector2(0, 0), Vector2(10, 20), 0.5)", "(5.00, 10.00)"},
      {"Vector2(1, 2) == Vector2(1, 2)", "true"},
      {"Vector3(1, 0, 0) + Vector3(0, 2, 0)", "(1.00, 2.00, 0.00)"},
      {"Vector3(1, 2, 3) * 2 - Vector3(1, 1, 1)", "(1.00, 3.00, 5.00)"},
      {"-Vector3(1, 2, 3) / 2", "(-0.50, -1.00, -1.50)"},
      {"Vector3.Cross(Vector3(1, 0, 0), Vector3(0, 1, 0))", "(0.00, 0.00, 1.00)"},
      {"Vector3(0, 0, 5).normalized", "(0.00, 0.00, 1.00)"},
      {"Vector3(2, 3, 6).magnitude", "7"},
      {"Vector3.Distance(Vector3(1, 1, 1), Vector3(1, 1, 4))", "3"},
      {"Vector3.Angle(Vector3(1, 0, 0), Vector3(0, 1, 0))", "90"},
      {"Vector3(1, 2, 3) == Vector3(1, 2, 3.5)", "false"},
      {"Vector4(1, 2, 3, 4) + Vector4(1, 1, 1, 1)", "(2.00, 3.00, 4.00, 5.00)"},
      {"Vector4(1, 2, 3, 4) * 2", "(2.00, 4.00, 6.00, 8.00)"},
      {"Color(1, 0, 0, 1) + Color(0, 1, 0, 0)", "RGBA(1.000, 1.000, 0.000, 1.000)"},
      {"Color(1, 0.5, 0, 1) * 0.5", "RGBA(0.500, 0.250, 0.000, 0.500)"},
      {"Color(1, 1, 1, 1) / 4", "RGBA(0.250, 0.250, 0.250, 0.250)"},
      {"Color.Lerp(Color(0, 0, 0, 0), Color(1, 1, 1, 1), 0.25)", "RGBA(0.250, 0.250, 0.250, 0.250)"},
      {"Color.red == Color(1, 0, 0, 1)", "true"},
      {"Quaternion.Euler(0, 90, 0) * Vector3(1, 0, 0)", "(0.00, 0.00, -1.00)"},
      {"Quaternion.AngleAxis(90, Vector3(0, 0, 1)) * Vector3(1, 0, 0)", "(0.00, 1.00, 0.00)"},
      {"Quaternion.Euler(10, 20, 30).eulerAngles", "(10.00, 20.00, 30.00)"},
      {"Quaternion.Euler(0, 90, 0) * Quaternion.Euler(0, 90, 0) == Quaternion.Euler(0, 180, 0)", "true"},
      {"Quaternion.Angle(Quaternion.identity, Quaternion.Euler(0, 0, 45))", "45"},
      {"Quaternion.Slerp(Quaternion.identity, Quaternion.Euler(0, 0, 90), 0.5).eulerAngles", "(0.00, 0.00, 45.00)"},
      {"Quaternion.Inverse(Quaternion.Euler(0, 0, 30)) * Quaternion.Euler(0, 0, 30) == Quaternion.identity", "true"},
      {"Rect(1, 2, 3, 4) + Vector2(1, 1)", "(x:2.00, y:3.00, width:3.00, height:4.00)"},
      {"Rect(1, 2, 3, 4) * 2", "(x:2.00, y:4.00, width:6.00, height:8.00)"},
      {"Rect(0, 0, 4, 2).center", "(2.00, 1.00)"},
      {"Rect(0, 0, 4, 2):Contains(Vector2(3, 1))", "true"},
      {"Rect(0, 0, 4, 2) == Rect(0, 0, 4, 2)", "true"},
      {"Screen.width .. 'x' .. Screen.height", "1280x720"},
  };
  for (const auto& [expr, expected] : cases) {
    // Plain numbers are rounded to four decimals so that float noise doesn't reach the text:
    // 89.99999 becomes floor(899999.9 + 0.5) / 10000 = 90. Vectors, colours and booleans are left
    // to their own tostring.
    auto r = Run(std::string("local v = ") + expr +
                 " if type(v) == 'number' then v = math.floor(v * 1e4 + 0.5) / 1e4 end"
                 " return tostring(v)");
    EXPECT_EQ(r.at(0), expected) << expr;
  }
  // Values native code returns carry the same classes.
  UiRect("Box", {0, 0}, {30, 40});
  // A 30x40 box has a diagonal of 50, and a quarter turn about z carries the x axis onto the y
  // axis. The results are compared as text, so the printed form of native values is checked as
  // well.
  EXPECT_EQ(Run("local rt = GameObject.Find('Canvas/Box').transform "
                "rt.localRotation = Quaternion.Euler(0, 0, 90) "
                "return tostring(rt.sizeDelta.magnitude), tostring(rt.rect.size), tostring(rt.localEulerAngles), "
                "tostring(rt:TransformDirection(Vector3(1, 0, 0)) == Vector3(0, 1, 0))"),
            (std::vector<ScriptValue>{"50", "(30.00, 40.00)", "(0.00, 0.00, 90.00)", "true"}));
}

}  // namespace

namespace {

// Runs several tweens side by side on a clock advanced in steps of 0.1 s and checks them at 0.5,
// 1.1 and 2.1 s. The handles are globals so that later snippets can pause, kill or complete them.
TEST_F(EngineSurfaceTest, ScriptTweensAreHandlesThatKillCompletePauseLoopAndSequence) {
  UiRect("Box", {0, 0}, {100, 100})->gameObject()->AddComponent<Image>();
  Run(R"(
    log = {}
    box = GameObject.Find("Canvas/Box")
    local T = Engine.Tween
    move = T.MoveLocal(box.transform, Vector3(10, 0, 0), 1):SetEase(Engine.Ease.Linear)
        :OnComplete(function() log[#log + 1] = "moved" end)
    fade = T.Fade(box:GetComponent("Image"), 0, 1):SetEase(1):SetDelay(0.5)
    spin = T.Rotate(box.transform, Vector3(0, 0, 90), 1):SetEase(Engine.Ease.Linear):SetLoops(-1)
    seq = Engine.Sequence.New()
    local value
    seq:Append(T.Float(0, 8, 1, function(v) value = v end):SetEase(Engine.Ease.Linear))
       :AppendCallback(function() log[#log + 1] = "half " .. value end)
       :Append(T.Scale(box.transform, 2, 1):SetEase(Engine.Ease.Linear))
       :OnComplete(function() log[#log + 1] = "sequence" end)
    broken = T.Float(0, 1, 0.1, function() error("setter fails") end)
  )");
  // At 0.5 s the linear move is halfway, at 5 of 10. The fade is just at the end of its delay and
  // still at 1. The sequence is 2 s long: two tweens of 1 s each, with a callback between them
  // that takes no time.
  engine.Step(5, 0.1);
  auto r = Run(R"(
    local t = box.transform
    return t.localPosition.x, box:GetComponent("Image").color.a, seq.length, move.isPlaying, table.concat(log, ",")
  )");
  EXPECT_NEAR(*r.at(0).AsNumber(), 5, 1e-4);
  EXPECT_NEAR(*r.at(1).AsNumber(), 1, 1e-4) << "the fade waits for its delay";
  EXPECT_EQ(r.at(2), 2);
  EXPECT_EQ(r.at(3), true);
  EXPECT_EQ(r.at(4), "");
  Run("move:Pause() spin:Kill()");
  // Now at 1.1 s. The paused move has to be still at 5 when the next snippet reads it.
  engine.Step(6, 0.1);
  r = Run(R"(
    local t = box.transform
    local pausedAt = t.localPosition.x
    move:Play():Complete()
    return pausedAt, t.localPosition.x, move.isComplete, spin.isActive, box:GetComponent("Image").color.a,
           t.localScale.x, table.concat(log, ",")
  )");
  // The position is read before Play and Complete in the same snippet. Complete jumps to the end
  // value and runs the completion callback at once, which is why "moved" is already in the log it
  // returns.
  EXPECT_NEAR(*r.at(0).AsNumber(), 5, 1e-4) << "paused";
  EXPECT_NEAR(*r.at(1).AsNumber(), 10, 1e-4);
  EXPECT_EQ(r.at(2), true);
  EXPECT_EQ(r.at(3), false);
  // The fade started at 0.5 s and has run for 0.6 of its 1 s, so alpha is 1 - 0.6 = 0.4. That also
  // shows that ease number 1 is linear.
  EXPECT_NEAR(*r.at(4).AsNumber(), 0.4, 1e-3);
  // The scale is the sequence's second tween: it began at 1.0 s and has gone a tenth of the way
  // from 1 to 2.
  EXPECT_NEAR(*r.at(5).AsNumber(), 1.1, 1e-3);
  // The callback ran at 1.0 s and saw 8, so the first tween had delivered its final value before
  // the sequence moved on.
  EXPECT_EQ(r.at(6), "half 8,moved");
  // Brings the clock to 2.1 s, just past the sequence's 2 s, so its completion callback has run.
  engine.Step(10, 0.1);
  EXPECT_EQ(Run("return table.concat(log, ',')").at(0), "half 8,moved,sequence");
  // These come from `broken`, whose setter raises an error. The number of reports is left open;
  // what matters is that the first names its source and that the other tweens kept running.
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("Tween.Float: "), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("setter fails"), std::string::npos) << errors[0];
  EXPECT_EQ(testing_support::ScriptErrorOf(vm, "Engine.Tween.Move(nil, Vector3(1, 1, 1), 1)"),
            "invalid arguments to method: Engine.Tween.Move");
}

}  // namespace

namespace {

// Drives one skeleton from a script and checks the result both in Lua and on the native state,
// including the track queue, events, slot colour and attachment.
TEST_F(EngineSurfaceTest, ScriptsDriveASkeletonsStateTracksEntriesAndColours) {
  GameObject* hero = GameObject::Create("Hero");
  auto* anim = hero->AddComponent<skeleton::SkeletonAnimation>();
  anim->Initialize(skeleton::SkeletonData::Parse(R"({
    "bones": [{"name": "root"}],
    "slots": [{"name": "body", "bone": "root", "attachment": "body"}],
    "attachments": {"body": {"width": 4, "height": 4}},
    "atlas": {"width": 4, "height": 4, "regions": {"body": [0, 0, 4, 4]}},
    "animations": {"walk": {"duration": 1, "events": [{"time": 0.5, "name": "step", "int": 2}]},
                   "jump": {"duration": 0.5}}})"));
  // `jump` is queued behind `walk` on track 0. The handles and the listener id are globals because
  // later snippets compare or remove them.
  Run(R"(
    log = {}
    anim = GameObject.Find("Hero"):GetComponent("SkeletonAnimation")
    local state = anim.state
    state:SetMix("walk", "jump", 0.2)
    walk = state:SetAnimation(0, "walk", false)
    walk:OnComplete(function(e) log[#log + 1] = "complete " .. e.animationName end)
    jump = state:AddAnimation(0, "jump", true, 0)
    id = state:AddEventListener(function(name, event, n) log[#log + 1] = name .. ":" .. event .. n end)
    anim.alpha = 0.5
    anim:SetSlotColor("body", Color(1, 0, 0, 1))
  )");
  // Runs 1.2 s, past the step event at 0.5 s and the end of `walk` at 1 s, so `jump` is the
  // current entry.
  engine.Step(12, 0.1);
  auto r = Run(R"(
    local state = anim.state
    return table.concat(log, ","), state:GetCurrent(0).animationName, state:GetCurrent(0) == jump, jump.loop,
           walk.duration, jump.mixDuration, anim.alpha, tostring(anim:GetSlotColor("body")), state.eventListenerCount
  )");
  // The mix time is compared with 0.2f because it comes back from a 32-bit float, and that value
  // differs from the double 0.2. The alpha of 0.5 is exact in both.
  EXPECT_EQ(r, (std::vector<ScriptValue>{"walk:step2,complete walk", "jump", true, true, 1, 0.2f, 0.5,
                                         "RGBA(1.000, 0.000, 0.000, 1.000)", 1}));
  EXPECT_FLOAT_EQ(anim->skeleton()->color.a, 0.5f);
  EXPECT_EQ(testing_support::ScriptErrorOf(vm, "anim:SetSlotColor('tail', Color(1, 1, 1, 1))"),
            "SkeletonAnimation: no slot named tail");
  // An unknown animation gives nil, whereas the unknown slot above raises an error.
  EXPECT_EQ(Run("return anim.state:SetAnimation(0, 'fly', true)").at(0), nullptr);
  Run("anim:SetAttachment('body', nil) anim.state:RemoveEventListener(id)");
  // Attachments are held by index, and -1 stands for a slot that shows nothing.
  EXPECT_EQ(anim->skeleton()->slots()[0].attachment, -1);
  EXPECT_EQ(anim->state()->eventListenerCount(), 0u);
  // From here on `anim` dangles in C++. The check that follows goes through the script's own
  // handle, which reports the loss.
  GameObject::DestroyImmediate(hero);
  EXPECT_EQ(testing_support::ScriptErrorOf(vm, "return anim.alpha"),
            "Engine.SkeletonAnimation.alpha: the object has been destroyed");
}

}  // namespace

namespace {

// Emission must stand still while stopped and follow the simulation speed once playing.
TEST_F(EngineSurfaceTest, ScriptsPlayAndStopParticles) {
  Run(R"(
    fx = GameObject.New("Fx"):AddComponent("ParticleSystem")
    fx:Stop()
    fx.emissionRate = 10
    fx.startLifetime = 100
    fx.simulationSpeed = 2
  )");
  engine.Step(5, 0.1);
  // The count is taken before Play in the same snippet, so it covers just the stopped half second.
  EXPECT_EQ(Run("local n = fx.particleCount fx:Play() return n, fx.isPlaying").at(0), 0);
  engine.Step(5, 0.1);
  // 0.5 s at double speed is 1 s of simulated time, which at 10 per second makes 10 particles. The
  // lifetime of 100 keeps any of them from expiring before the count.
  EXPECT_EQ(Run("return fx.particleCount, fx.isEmitting"), (std::vector<ScriptValue>{10, true}));
}

}  // namespace

namespace {

// Controls built by a script, driven by injected pointer input.
TEST_F(EngineSurfaceTest, InjectedDragsAndClicksReachScriptHandlersOfSlidersTogglesAndScrollRects) {
  // The Images give the pointer something to hit; the script then adds the controls to the same
  // objects.
  UiRect("Bar", {0, 100}, {200, 20})->gameObject()->AddComponent<Image>();
  UiRect("Check", {0, -100}, {40, 40})->gameObject()->AddComponent<Image>();
  RectTransform* view = UiRect("View", {0, 0}, {100, 100});
  view->gameObject()->AddComponent<Image>();
  UiRect("Content", {0, 0}, {100, 400}, view);
  Run(R"(
    seen = {}
    local function log(name) return function(v) seen[#seen + 1] = name .. "=" .. tostring(v) end end
    local slider = GameObject.Find("Canvas/Bar"):AddComponent("Slider")
    slider.onValueChanged:AddListener(log("slider"))
    local toggle = GameObject.Find("Canvas/Check"):AddComponent("Toggle")
    toggle.onValueChanged:AddListener(log("toggle"))
    local scroll = GameObject.Find("Canvas/View"):AddComponent("ScrollRect")
    scroll.content = GameObject.Find("Canvas/View/Content").transform
    scroll.horizontal = false
    scroll.inertia = false
    scroll.onValueChanged:AddListener(function(v) moved = v end)
  )");
  // Gives the controls just added one frame before the first input arrives.
  engine.Step();
  // The bar is 200 wide and centred on x = 0, so x = 50 is 150 units from its left end, and 150 /
  // 200 = 0.75. Press and release fall in the same frame and must still set the value.
  UiInput::PointerDown(ScreenOf({50, 100}));  // three quarters along the slider
  UiInput::PointerUp(ScreenOf({50, 100}));
  engine.Step();
  Tap(ScreenOf({0, -100}));
  // Press, move and release each get their own frame, so the 40-unit move is seen as a drag. With
  // inertia off, the content doesn't coast on after the release.
  UiInput::PointerDown(ScreenOf({0, 0}));
  engine.Step();
  UiInput::PointerMove(ScreenOf({0, 40}));
  engine.Step();
  UiInput::PointerUp(ScreenOf({0, 40}));
  engine.Step();
  EXPECT_EQ(Run("return table.concat(seen, ' '), moved ~= nil").at(0), "slider=0.75 toggle=true");
  EXPECT_EQ(Run("return moved ~= nil").at(0), true) << "dragging the content moved the scroll rect";
  EXPECT_TRUE(errors.empty());
}

}  // namespace

namespace {

// `got` is both the handler's self value and the list it writes to, so a handler called twice for
// one error would leave two entries.
TEST_F(EngineSurfaceTest, VideoPlayerEventsReachScriptHandlers) {
  Run(R"(
    got = {}
    player = GameObject.New("Video"):AddComponent("VideoPlayer")
    local function onError(self, p, message) self[#self + 1] = tostring(p == player) .. " " .. message end
    player.errorReceived:AddListener(onError, got)
    player.errorReceived:AddListener(onError, got)
    player:Play()
  )");
  // No frame is stepped in between, so Play without a url reports its error during the call
  // itself. Removing a function that was not added returns false and raises nothing.
  EXPECT_EQ(Run("return table.concat(got, ','), player.errorReceived:RemoveListener(function() end)"),
            (std::vector<ScriptValue>{"true no url to play", false}));
}

}  // namespace
