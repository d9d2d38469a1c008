// A small scene played as a player plays it: every press goes through the input system, the
// interface's hit test and the controls' listeners, bound by name as content binds them.
#include "tests/platform/ui/ui_fixture.h"

#include "platform/audio/listener.h"
#include "platform/core/transform.h"

using namespace rg;

namespace {

class PauseMenuController final : public Component {
  RG_COMPONENT(PauseMenuController, Component)

  Ref<GameObject> pausePanel;
  Ref<Toggle> soundToggle;
  int pauses = 0;

  void PauseGame() {
    ++pauses;
    Time::SetTimeScale(0.0f);
    AudioListener::SetPaused(true);
    pausePanel->SetActive(true);
  }
  void ResumeGame() {
    Time::SetTimeScale(1.0f);
    AudioListener::SetPaused(!soundToggle->isOn());
    pausePanel->SetActive(false);
  }
  void BandBaja() { AudioListener::SetPaused(!soundToggle->isOn()); }
};
RG_REGISTER(PauseMenuController, RG_METHOD(PauseGame), RG_METHOD(ResumeGame), RG_METHOD(BandBaja))

GameObject* AddElement(Engine& engine, const char* name, Transform& parent, Vec2 anchor, Vec2 position, Vec2 size) {
  GameObject* object = engine.CreateObject(name, &parent);
  object->AddComponent<RectTransform>()->Place(anchor, position, size);
  object->AddComponent<Image>();
  return object;
}

// What a scene builder of the game writes: objects named after their fields, fields filled
// after AddComponent, controls bound to the controller's operations by name.
void BuildPauseScene(Engine& engine) {
  Engine::BuildScope scope(engine);
  GameObject* controllerObject = engine.CreateObject("GameController");
  auto* controller = controllerObject->AddComponent<PauseMenuController>();

  GameObject* canvas = engine.CreateObject("Canvas");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  Transform& root = canvas->transform();

  GameObject* pause = AddElement(engine, "PauseBtn", root, {1, 1}, {-60, -60}, {80, 80});
  pause->AddComponent<Button>()->onClick.AddCall(*controller, "PauseGame");

  GameObject* sound = AddElement(engine, "DhumDhum", root, {0, 1}, {60, -60}, {80, 40});
  auto* toggle = sound->AddComponent<Toggle>();
  toggle->onValueChanged.AddCall(*controller, "BandBaja");

  // The pause panel covers the whole screen and so everything beneath it.
  GameObject* panel = AddElement(engine, "PauseMenu", root, {0.5f, 0.5f}, {0, 0}, {0, 0});
  panel->GetComponent<RectTransform>()->Stretch();
  GameObject* resume = AddElement(engine, "ResumeBtn", panel->transform(), {0.5f, 0.5f}, {0, 0}, {200, 60});
  resume->AddComponent<Button>()->onClick.AddCall(*controller, "ResumeGame");
  panel->SetActive(false);

  controller->pausePanel = panel;
  controller->soundToggle = toggle;
}

TEST(ScenePlay, PauseSoundAndResumeArePlayedByPressingTheScenesControls) {
  testing_support::UiWorld world;
  world.engine().scenes().Register("PauseTest", BuildPauseScene);
  ASSERT_TRUE(world.engine().scenes().LoadScene("PauseTest"));
  AudioListener::SetPaused(false);
  auto* controller = world.engine().FindObjectOfType<PauseMenuController>();
  ASSERT_TRUE(controller);
  auto find = [&](const char* path) {
    GameObject* object = world.engine().FindByPath(path);
    EXPECT_TRUE(object) << path;
    return object;
  };
  GameObject* pauseButton = find("/Canvas/PauseBtn");
  GameObject* soundToggle = find("/Canvas/DhumDhum");
  GameObject* resumeButton = find("/Canvas/PauseMenu/ResumeBtn");

  // Sound off, by pressing the toggle.
  world.Click(*soundToggle);
  EXPECT_FALSE(soundToggle->GetComponent<Toggle>()->isOn());
  EXPECT_TRUE(AudioListener::paused());
  world.Click(*soundToggle);
  EXPECT_FALSE(AudioListener::paused());

  // Pressing where the hidden resume button would be does nothing: a player sees no button.
  world.Click(*resumeButton);
  EXPECT_EQ(Time::timeScale(), 1.0f);

  world.Click(*pauseButton);
  EXPECT_EQ(controller->pauses, 1);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_TRUE(AudioListener::paused());
  EXPECT_TRUE(resumeButton->activeInHierarchy());

  // The open panel covers the pause button and the toggle.
  world.Click(*pauseButton);
  world.Click(*soundToggle);
  EXPECT_EQ(controller->pauses, 1);
  EXPECT_TRUE(soundToggle->GetComponent<Toggle>()->isOn());

  world.Click(*resumeButton);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FALSE(AudioListener::paused());
  EXPECT_FALSE(resumeButton->activeInHierarchy());
  EXPECT_EQ(world.log().CountLevel(LogLevel::Error), 0) << world.log().Joined();
}

TEST(ScenePlay, ABindingToAMissingOperationIsLoggedAndHarmless) {
  testing_support::UiWorld world;
  auto* button = world.Control<Button>("Broken", {0, 0}, {100, 100});
  auto* controller = world.engine().CreateObject("GameController")->AddComponent<PauseMenuController>();
  button->onClick.AddCall(*controller, "NoSuchOperation");
  world.Click(button->gameObject());
  EXPECT_TRUE(world.log().Contains("has no operation named NoSuchOperation"));
  // A bound target that is gone is skipped in silence.
  world.engine().DestroyImmediate(&controller->gameObject());
  world.log().Clear();
  world.Click(button->gameObject());
  EXPECT_TRUE(world.log().entries().empty());
}

}  // namespace
