/*
 * Fills the component registry with the game's types and installs two hooks for parts that start
 * later. The engine's own types are registered first, then a start-up command factory and the Lua
 * binding function are handed over, and after that the game's components are entered one by one.
 * An entry can name an engine base class and list the data fields that scene data may set, each
 * tied to a member, a setter or a lambda. Entries without fields make the type known and nothing
 * more, so such components keep their C++ defaults until code changes them.
 */
#include "game/GameTypes.h"

#include "engine/EngineTypes.h"
#include "engine/core/AssetField.h"
#include "engine/core/ComponentRegistry.h"
#include "game/audio/MusicManager.h"
#include "game/battle/AnimalPathMove.h"
#include "game/battle/CameraAdapter.h"
#include "game/battle/CameraFollower.h"
#include "game/battle/ControlledVideoPlayer.h"
#include "game/battle/MoveBattleBg.h"
#include "game/battle/Movebackground.h"
#include "game/effects/BloodController.h"
#include "game/effects/ParticleController.h"
#include "game/effects/ParticleMatFlush.h"
#include "game/effects/ParticleOrder.h"
#include "game/effects/ParticleScaler.h"
#include "game/effects/PlayParticleCtr.h"
#include "game/effects/SpineController.h"
#include "game/effects/UIRendererCtrl.h"
#include "game/framework/AppFacade.h"
#include "game/mine/HexMap.h"
#include "game/mine/MineGame.h"
#include "game/net/NetworkManager.h"
#include "game/resources/ResourceManager.h"
#include "game/scripting/LuaBehaviour.h"
#include "game/scripting/LuaManager.h"
#include "game/scripting/bind/LuaBinder.h"
#include "game/sdk/MyQuick.h"
#include "game/sdk/MySDK.h"
#include "game/startup/GlobalGenerator.h"
#include "game/startup/StartUpCommand.h"
#include "game/tilemap/TileMapTypes.h"
#include "game/ui/components/AnimationClipTriggerListener.h"
#include "game/ui/components/CanvasReceiver.h"
#include "game/ui/components/ClickEventTriggerListener.h"
#include "game/ui/components/ClickTriggerListener.h"
#include "game/ui/components/ContentImmediate.h"
#include "game/ui/components/DragEventTriggerListener.h"
#include "game/ui/components/EventTriggerListener.h"
#include "game/ui/components/SelectEventTriggerListener.h"
#include "game/ui/panels/PanelManager.h"
#include "game/ui/widgets/CanvasTransition.h"
#include "game/ui/widgets/CellView.h"
#include "game/ui/widgets/CustomImage.h"
#include "game/ui/widgets/CutOutGraphic.h"
#include "game/ui/widgets/CutOutGraphicTest.h"
#include "game/ui/widgets/EmojiText.h"
#include "game/ui/widgets/MaskExtension.h"
#include "game/ui/widgets/ModifyRectTransform.h"
#include "game/ui/widgets/MyCellView.h"
#include "game/ui/widgets/MyInputField.h"
#include "game/ui/widgets/MyMask.h"
#include "game/ui/widgets/PolygonBoundImage.h"
#include "game/ui/widgets/SceneText.h"
#include "game/ui/widgets/ScrCtrl.h"
#include "game/ui/widgets/ScrollController.h"
#include "game/ui/widgets/TextSpacing.h"
#include "game/ui/widgets/Underline.h"
#include "game/update/AppView.h"
#include "game/update/GameManager.h"

namespace LuaFramework {

void RegisterGameTypes() {
  engine::RegisterEngineTypes();
  // Installs a factory and not a command object: each call of the lambda builds a fresh
  // StartUpCommand, owned by the caller through the unique_ptr. Nothing is started at this point.
  AppFacade::SetStartUpCommand([] { return std::make_unique<StartUpCommand>(); });
  // Hands over the function itself without calling it, so the bindings are not made on this line.
  LuaManager::SetSystemBindings(RegisterLuaTypes);
  auto& registry = engine::ComponentRegistry::Instance();
  registry.Register<GlobalGenerator>();
  registry.Register<Main>();
  registry.Register<LuaManager>();
  registry.Register<PanelManager>();
  registry.Register<MusicManager>();
  registry.Register<NetworkManager>();
  registry.Register<ResourceManager>();
  registry.Register<GameManager>();
  registry.Register<AppView>();
  registry.Register<MySDK>();
  // The tile map types live in their own namespace and are entered by their own function, so a new
  // tile component belongs there and not in this list.
  TileWorld::RegisterTileMapTypes();
  registry.Register<MyQuick>();
  // The two fields are bound in different ways: "rot" names the member directly, while "material"
  // goes through AssetField, which wraps a setter that takes the asset.
  registry.Register<Mine::HexMap>()
      .Field("rot", &Mine::HexMap::rot)
      .Field("material", engine::AssetField(&Mine::HexMap::set_material));
  registry.Register<Mine::MineGame>();
  // All six fields go through setters, so a value from scene data takes the same path as one set
  // by code. The strings are the keys used in the data: renaming a setter is a local change, but
  // renaming a key cuts off existing scenes.
  registry.Register<ScrollController>()
      .Field("module", &ScrollController::set_module)
      .Field("visibleChanged", &ScrollController::set_visibleChanged)
      .Field("scrolled", &ScrollController::set_scrolled)
      .Field("snapped", &ScrollController::set_snapped)
      .Field("scrollingChanged", &ScrollController::set_scrollingChanged)
      .Field("scrollTweeningChanged", &ScrollController::set_scrollTweeningChanged);
  registry.Register<MyCellView>().Base<engine::ScrollCell>().Field("module", &MyCellView::set_module);
  registry.Register<ScrCtrl>();
  registry.Register<CellView>().Base<engine::ScrollCell>();
  // Text authored in a scene is shown as written, not parsed for codes.
  registry.Register<EmojiText>().Base<engine::Text>().Field(
      "text", [](engine::Component& c, const nlohmann::json& j, engine::SceneContext&) {
        // The qualified call engine::Text::set_text bypasses virtual dispatch, so the base setter
        // runs even where EmojiText has its own. The cast relies on this field being registered
        // for EmojiText, which derives from engine::Text. A JSON value that is not a string is
        // ignored and leaves the text as it was.
        if (j.is_string()) static_cast<engine::Text&>(c).engine::Text::set_text(j.get<std::string>());
      });
  registry.Register<CutOutGraphic>().Base<engine::MaskableGraphic>().Field("isThrough", &CutOutGraphic::isThrough);
  registry.Register<CutOutGraphicTest>().Base<engine::MaskableGraphic>();
  registry.Register<CustomImage>()
      .Base<engine::MaskableGraphic>()
      .Field("sprite", engine::AssetField(&CustomImage::set_sprite))
      .Field("preserveAspect", &CustomImage::set_preserveAspect)
      .Field("uvRect", &CustomImage::set_uvRect);
  // Keys and setters differ in spelling here, for example "color" goes to set_ColorValue and
  // "thick" to set_Thick, so match them by this table and not by name.
  registry.Register<Underline>()
      .Field("offset", &Underline::set_Offset)
      .Field("thick", &Underline::set_Thick)
      .Field("useColor", &Underline::set_UseColor)
      .Field("color", &Underline::set_ColorValue);
  registry.Register<TextSpacing>().Field("textSpacing", &TextSpacing::set_textSpacing);
  registry.Register<SceneText>();
  registry.Register<MaskExtension>();
  registry.Register<MyMask>().Base<engine::Mask>();
  registry.Register<PolygonBoundImage>().Base<engine::Image>();
  registry.Register<ModifyRectTransform>();
  registry.Register<CanvasTransition>();
  registry.Register<MyInputField>().Base<engine::InputField>();
  registry.Register<::ContentImmediate>();
  // No fields are listed, so the scroll distances and the speed do not come from scene data
  // through this entry; StartMove supplies them at run time.
  registry.Register<MoveBattleBg>();
  registry.Register<Movebackground>();
  registry.Register<AnimalPathMove>();
  registry.Register<CameraFollower>();
  registry.Register<CameraAdapter>();
  // Also without fields: the start delay of 1 frame, the prepare limit of 120 frames and the
  // default video path hold unless code assigns others.
  registry.Register<ControlledVideoPlayer>();
  registry.Register<ParticleController>();
  registry.Register<ParticleOrder>();
  registry.Register<ParticleScaler>();
  registry.Register<PlayParticleCtr>();
  registry.Register<SpineController>();
  registry.Register<UIRendererCtrl>();
  registry.Register<BloodController>();
  registry.Register<ParticleMatFlush>();
  registry.Register<LuaBehaviour>();
  registry.Register<EventTriggerListener>();
  registry.Register<ClickTriggerListener>();
  registry.Register<ClickEventTriggerListener>();
  registry.Register<DragEventTriggerListener>();
  registry.Register<SelectEventTriggerListener>();
  registry.Register<CanvasReceiver>();
  registry.Register<AnimationClipTriggerListener>();
}

}  // namespace LuaFramework
