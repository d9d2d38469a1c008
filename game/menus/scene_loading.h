// The two ways the front-end screens change scenes: at once by the name of a Scenes value, or
// through the loading sequence, which shows a loading panel whose bar follows the engine's
// asynchronous load. The screens that load this way keep the handle and call these steps.
#pragma once

#include "game/gameplay/enums.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

#include <memory>

namespace scene_loading {

// Replaces the open scene by `scene` (at the end of the frame when called inside one).
// False, with the reason in the log, for a value that names no scene.
bool ChangeScene(Scenes scene);

// The device's back key (Escape) went down in this frame on a phone: one press acts once,
// however long it is held. On the desktop the screens leave the key alone.
bool BackKeyPressed();

// The owning screen starts: bar at 0, panel hidden.
void Prepare(const rg::Ref<rg::GameObject>& loadingScreen, const rg::Ref<rg::Image>& fillBar);

// The loading routine: waits `delay` game seconds when `delayFirst` is set, then starts the
// asynchronous load of `scene`, keeps its handle in `async` and waits for the load to finish
// (the engine switches scenes then). `async` belongs to the component that runs the routine,
// so it outlives it. A load already under way is not started twice.
rg::Routine Load(Scenes scene, bool delayFirst, float delay, std::shared_ptr<rg::AsyncOperation>& async);

// Every frame while a load runs: the bar shows its progress, and the last stretch from 0.9,
// which the engine spends switching, is shown as full.
void ShowProgress(const std::shared_ptr<rg::AsyncOperation>& async, const rg::Ref<rg::Image>& fillBar);

}  // namespace scene_loading
