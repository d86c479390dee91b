/*
 * Ties the UI components to the keys they have in scene files: each entry pairs a key with the
 * setter that takes its value, so loading goes through setters instead of writing members
 * directly. A type names its parent with Base, and a parent from this layer is registered ahead of
 * the types built on it. Asset references go through AssetField, except the font of Text, which
 * has its own reader because it comes in two forms.
 */
#include "engine/ui/UiTypes.h"

#include "engine/core/AssetField.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasMesh.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Mask.h"
#include "engine/ui/MeshEffect.h"
#include "engine/ui/PolygonCollider2D.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMesh.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine {
namespace {

// Reads a font given either as a plain name or as an asset reference, which a single member setter
// could not tell apart. The cast to Text is unchecked, so this reader may be registered for Text
// or a type derived from it and for nothing else.
void SetFont(Component& c, const nlohmann::json& j, SceneContext& ctx) {
  auto& text = static_cast<Text&>(c);
  // The JSON type picks the form: the string "Arial" goes to set_fontName as it stands, while a
  // value of another type is passed to ResolveAsset.
  if (j.is_string()) {
    text.set_fontName(j.get<std::string>());
  } else if (auto* font = dynamic_cast<Font*>(ctx.ResolveAsset(j))) {
    // Reached when the resolved asset is a Font. A null result or another kind of asset makes the
    // dynamic_cast null, and the component keeps the font it had.
    text.set_font(font);
  }
}

}  // namespace

// The string keys are part of the scene format. Renaming a setter means changing its pointer here
// and leaves scenes alone, but changing a key leaves scenes that use the old one without a match
// in this list.
void RegisterUiTypes(ComponentRegistry& r) {
  r.Register<RectTransform>()
      .Base<Transform>()
      .Field("anchorMin", &RectTransform::set_anchorMin)
      .Field("anchorMax", &RectTransform::set_anchorMax)
      .Field("pivot", &RectTransform::set_pivot)
      .Field("anchoredPosition", &RectTransform::set_anchoredPosition)
      .Field("sizeDelta", &RectTransform::set_sizeDelta);
  r.Register<Canvas>()
      .Field("renderMode", &Canvas::set_renderMode)
      .Field("sortingOrder", &Canvas::set_sortingOrder)
      .Field("worldCamera", &Canvas::set_worldCamera)
      .Field("planeDistance", &Canvas::set_planeDistance)
      .Field("scaleFactor", &Canvas::set_scaleFactor)
      .Field("referencePixelsPerUnit", &Canvas::set_referencePixelsPerUnit)
      .Field("overrideSorting", &Canvas::set_overrideSorting)
      .Field("pixelPerfect", &Canvas::set_pixelPerfect);
  // scaleFactor and referencePixelsPerUnit are keys of Canvas too. These entries call the scaler's
  // own setters, so the two components can be given different values in one scene.
  r.Register<CanvasScaler>()
      .Field("uiScaleMode", &CanvasScaler::set_uiScaleMode)
      .Field("referenceResolution", &CanvasScaler::set_referenceResolution)
      .Field("screenMatchMode", &CanvasScaler::set_screenMatchMode)
      .Field("matchWidthOrHeight", &CanvasScaler::set_matchWidthOrHeight)
      .Field("scaleFactor", &CanvasScaler::set_scaleFactor)
      .Field("referencePixelsPerUnit", &CanvasScaler::set_referencePixelsPerUnit);
  r.Register<CanvasMesh>()
      .Field("cull", &CanvasMesh::set_cull)
      .Field("cullTransparentMesh", &CanvasMesh::set_cullTransparentMesh)
      .Field("alpha", &CanvasMesh::SetAlpha)
      .Field("color", &CanvasMesh::SetColor);
  // material goes through AssetField because the file holds a reference that must be resolved to
  // an object. Types that name Graphic as a base, directly or through MaskableGraphic, leave these
  // four keys out of their own lists.
  r.Register<Graphic>()
      .Field("color", &Graphic::set_color)
      .Field("raycastTarget", &Graphic::set_raycastTarget)
      .Field("raycastPadding", &Graphic::set_raycastPadding)
      .Field("material", AssetField(&Graphic::set_material));
  r.Register<MaskableGraphic>().Base<Graphic>().Field("maskable", &MaskableGraphic::set_maskable);
  r.Register<Image>()
      .Base<MaskableGraphic>()
      .Field("sprite", AssetField(&Image::set_sprite))
      .Field("type", &Image::set_type)
      .Field("fillMethod", &Image::set_fillMethod)
      .Field("fillAmount", &Image::set_fillAmount)
      .Field("fillOrigin", &Image::set_fillOrigin)
      .Field("fillClockwise", &Image::set_fillClockwise)
      .Field("fillCenter", &Image::set_fillCenter)
      .Field("preserveAspect", &Image::set_preserveAspect);
  r.Register<RawImage>()
      .Base<MaskableGraphic>()
      .Field("texture", AssetField(&RawImage::set_texture))
      .Field("uvRect", &RawImage::set_uvRect);
  // The font key uses SetFont instead of a member setter, so both a name and an asset reference
  // work here.
  r.Register<Text>()
      .Base<MaskableGraphic>()
      .Field("text", &Text::set_text)
      .Field("font", SetFont)
      .Field("fontSize", &Text::set_fontSize)
      .Field("fontStyle", &Text::set_fontStyle)
      .Field("alignment", &Text::set_alignment)
      .Field("lineSpacing", &Text::set_lineSpacing)
      .Field("supportRichText", &Text::set_supportRichText)
      .Field("horizontalOverflow", &Text::set_horizontalOverflow)
      .Field("verticalOverflow", &Text::set_verticalOverflow)
      .Field("resizeTextForBestFit", &Text::set_resizeTextForBestFit);
  // No Base is named, so color is listed here with its own setter. The font key binds straight to
  // set_fontName and takes a name, unlike the font of Text.
  r.Register<TextMesh>()
      .Field("text", &TextMesh::set_text)
      .Field("fontSize", &TextMesh::set_fontSize)
      .Field("font", &TextMesh::set_fontName)
      .Field("color", &TextMesh::set_color)
      .Field("anchor", &TextMesh::set_anchor)
      .Field("characterSize", &TextMesh::set_characterSize);
  // Registered without fields: the entry makes the type known to the registry but adds no key.
  r.Register<EventTrigger>();
  r.Register<Mask>().Field("showMaskGraphic", &Mask::set_showMaskGraphic);
  r.Register<MeshEffect>();
  r.Register<PolygonCollider2D>().Field("offset", &PolygonCollider2D::set_offset);
  r.Register<Selectable>()
      .Field("interactable", &Selectable::set_interactable)
      .Field("targetGraphic", &Selectable::set_targetGraphic);
  r.Register<Button>().Base<Selectable>();
  r.Register<ToggleGroup>().Field("allowSwitchOff", &ToggleGroup::set_allowSwitchOff);
  // graphic is a key of its own, separate from the targetGraphic listed on Selectable; a scene can
  // set the two to different objects.
  r.Register<Toggle>()
      .Base<Selectable>()
      .Field("isOn", &Toggle::set_isOn)
      .Field("group", &Toggle::set_group)
      .Field("graphic", &Toggle::set_graphic);
  // value is listed after minValue, maxValue and wholeNumbers, the settings that describe its
  // range; keep it behind them when adding keys.
  r.Register<Slider>()
      .Base<Selectable>()
      .Field("minValue", &Slider::set_minValue)
      .Field("maxValue", &Slider::set_maxValue)
      .Field("wholeNumbers", &Slider::set_wholeNumbers)
      .Field("direction", &Slider::set_direction)
      .Field("fillRect", &Slider::set_fillRect)
      .Field("handleRect", &Slider::set_handleRect)
      .Field("value", &Slider::set_value);
  r.Register<ScrollRect>()
      .Field("content", &ScrollRect::set_content)
      .Field("viewport", &ScrollRect::set_viewport)
      .Field("horizontal", &ScrollRect::set_horizontal)
      .Field("vertical", &ScrollRect::set_vertical)
      .Field("movementType", &ScrollRect::set_movementType)
      .Field("inertia", &ScrollRect::set_inertia)
      .Field("scrollSensitivity", &ScrollRect::set_scrollSensitivity);
  r.Register<InputField>()
      .Base<Selectable>()
      .Field("textComponent", &InputField::set_textComponent)
      .Field("placeholder", &InputField::set_placeholder)
      .Field("characterLimit", &InputField::set_characterLimit)
      .Field("lineType", &InputField::set_lineType)
      .Field("text", &InputField::set_text);
  r.Register<LayoutElement>()
      .Field("ignoreLayout", &LayoutElement::set_ignoreLayout)
      .Field("minWidth", &LayoutElement::set_minWidth)
      .Field("minHeight", &LayoutElement::set_minHeight)
      .Field("preferredWidth", &LayoutElement::set_preferredWidth)
      .Field("preferredHeight", &LayoutElement::set_preferredHeight)
      .Field("flexibleWidth", &LayoutElement::set_flexibleWidth)
      .Field("flexibleHeight", &LayoutElement::set_flexibleHeight)
      .Field("layoutPriority", &LayoutElement::set_layoutPriority);
  r.Register<ContentSizeFitter>()
      .Field("horizontalFit", &ContentSizeFitter::set_horizontalFit)
      .Field("verticalFit", &ContentSizeFitter::set_verticalFit);
  r.Register<LayoutGroup>()
      .Field("padding", &LayoutGroup::set_padding)
      .Field("childAlignment", &LayoutGroup::set_childAlignment);
  // Holds the keys shared by the horizontal and vertical groups, whose own entries add none.
  r.Register<LinearLayoutGroup>()
      .Base<LayoutGroup>()
      .Field("spacing", &LinearLayoutGroup::set_spacing)
      .Field("childForceExpandWidth", &LinearLayoutGroup::set_childForceExpandWidth)
      .Field("childForceExpandHeight", &LinearLayoutGroup::set_childForceExpandHeight)
      .Field("childControlWidth", &LinearLayoutGroup::set_childControlWidth)
      .Field("childControlHeight", &LinearLayoutGroup::set_childControlHeight);
  r.Register<HorizontalLayoutGroup>().Base<LinearLayoutGroup>();
  r.Register<VerticalLayoutGroup>().Base<LinearLayoutGroup>();
  // Built on LayoutGroup and not on LinearLayoutGroup, so spacing is listed again with the grid's
  // own setter, and the childControl and childForceExpand keys are not part of it.
  r.Register<GridLayoutGroup>()
      .Base<LayoutGroup>()
      .Field("startCorner", &GridLayoutGroup::set_startCorner)
      .Field("startAxis", &GridLayoutGroup::set_startAxis)
      .Field("cellSize", &GridLayoutGroup::set_cellSize)
      .Field("spacing", &GridLayoutGroup::set_spacing)
      .Field("constraint", &GridLayoutGroup::set_constraint)
      .Field("constraintCount", &GridLayoutGroup::set_constraintCount);
  r.Register<EventSystem>()
      .Field("pixelDragThreshold", &EventSystem::set_pixelDragThreshold)
      .Field("sendNavigationEvents", &EventSystem::set_sendNavigationEvents)
      .Field("firstSelectedGameObject", &EventSystem::set_firstSelectedGameObject);
}

}  // namespace engine
