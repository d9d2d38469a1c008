#include "game/menus/scene_loading.h"

#include "platform/input/input.h"

#include <string>

namespace scene_loading {

bool ChangeScene(Scenes scene) {
  const std::string_view name = SceneName(scene);
  if (name.empty()) {
    rg::Log::Error("No scene for the value " + std::to_string(static_cast<int>(scene)));
    return false;
  }
  return rg::Engine::Current().scenes().LoadScene(name);
}

bool BackKeyPressed() {
  return rg::Application::platform() == rg::RuntimePlatform::Android && rg::Input::GetKeyDown(rg::KeyCode::Escape);
}

void Prepare(const rg::Ref<rg::GameObject>& loadingScreen, const rg::Ref<rg::Image>& fillBar) {
  if (rg::Image* bar = fillBar.Get()) bar->SetFillAmount(0.0f);
  if (rg::GameObject* panel = loadingScreen.Get()) panel->SetActive(false);
}

rg::Routine Load(Scenes scene, bool delayFirst, float delay, std::shared_ptr<rg::AsyncOperation>& async) {
  // A second confirmation while loading (a double tap) must not queue another scene switch.
  if (async) co_return;
  if (delayFirst) co_await rg::WaitForSeconds(delay);
  if (async) co_return;
  const std::string_view name = SceneName(scene);
  if (name.empty()) {
    rg::Log::Error("No scene for the value " + std::to_string(static_cast<int>(scene)));
    co_return;
  }
  async = rg::Engine::Current().scenes().LoadSceneAsync(name);
  // Polled a frame at a time: the owner's handle may go with the owner before the switch.
  const std::shared_ptr<rg::AsyncOperation> load = async;
  while (!load->isDone()) co_await rg::NextFrame();
}

void ShowProgress(const std::shared_ptr<rg::AsyncOperation>& async, const rg::Ref<rg::Image>& fillBar) {
  if (!async) return;
  rg::Image* bar = fillBar.Get();
  if (!bar) return;
  bar->SetFillAmount(async->progress());
  if (async->progress() >= 0.9f) bar->SetFillAmount(1.0f);
}

}  // namespace scene_loading
