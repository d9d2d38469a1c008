#include "content/scenes/tutorial_content.h"

#include "content/scenes/ui_kit.h"
#include "game/characters/player_controller.h"
#include "game/gameplay/game_tutorial.h"
#include "game/gameplay/typing.h"
#include "platform/core/engine.h"
#include "platform/packages/vehicle/car_controller.h"
#include "platform/ui/ui.h"

#include <array>
#include <string>

RG_REGISTER(TutorialSteps)

namespace content {
namespace {

// In the order the player learns them; TutorialSteps knows each by its number.
constexpr std::array<const char*, 5> kLessons{{
    "Move: push the left stick (W A S D) to walk your robot.",
    "Aim: press Aim to raise your gun and look through its sight.",
    "Fire: hold Fire to shoot at what the crosshair covers.",
    "Stomp: leave aim mode and press Stomp to shake the ground around you.",
    "Change: press Car to fold your robot into a car, and drive to the beacon.",
}};

}  // namespace

void BuildTutorial(rg::Engine& engine, rg::Transform& canvas, rg::Transform& level) {
  // Along the bottom edge, below the controls, like a subtitle: above them it would hide the
  // robot that the lesson is about.
  rg::GameObject* panel = kit::Box(engine, "TutorialPanel", canvas, {0.5f, 0.0f}, {0.0f, 6.0f}, {860.0f, 60.0f});
  panel->AddComponent<rg::Image>()->SetColor(kit::kPanel);
  panel->GetComponent<rg::Image>()->raycastTarget = false;  // the controls under it still work
  // Under the briefing and the other panels: they cover it as they cover the controls.
  panel->transform().SetSiblingIndex(0);
  panel->SetActive(false);
  auto* tutorial = engine.CreateObject("Tutorial", &level)->AddComponent<GameTutorial>();
  tutorial->MsgPanel = panel;
  for (size_t i = 0; i < kLessons.size(); ++i) {
    rg::Text* text = kit::Label(engine, "Lesson" + std::to_string(i + 1), panel->transform(), "", {0.5f, 0.5f},
                                {0.0f, 0.0f}, {820.0f, 56.0f}, 28);
    text->raycastTarget = false;
    auto* typer = text->gameObject().AddComponent<TypeWriterEffect>();
    typer->fullText = kLessons[i];
    typer->delay = 0.03f;
    // A lesson shows in the middle of the level: the room for its letters comes with it.
    typer->currentText.reserve(typer->fullText.size());
    text->ReserveText(typer->fullText.size());
    text->gameObject().SetActive(false);
    tutorial->Instruction.emplace_back(&text->gameObject());
  }
  tutorial->gameObject().AddComponent<TutorialSteps>()->Tutorial = tutorial;
}

}  // namespace content

void TutorialSteps::Update() {
  GameTutorial* tutorial = Tutorial.Get();
  rg::GameObject* player = engine().FindWithTag("Player");
  if (!tutorial || !player || !tutorial->nextMsg) return;
  const int step = tutorial->x;
  if (step != watching_) {
    // A new lesson: the walk counts from where the player stands now.
    watching_ = step;
    from_ = player->transform().position();
  }
  if (Done(step, *player)) tutorial->ShowInstruction(step);
}

// A lesson about a control the character does not have is passed as soon as it shows: the
// climber has no gun or stomp and character 4 no car, and the first level must still be won.
bool TutorialSteps::Done(int step, rg::GameObject& player) {
  const PlayerController* robot = player.GetComponent<PlayerController>();
  switch (step) {
    case 1: return glm::distance(player.transform().position(), from_) > WalkDistance;
    case 2: return !robot || robot->shootingMode;
    case 3: return !robot || robot->groundShooting;
    case 4: return !robot || robot->transforming;
    case 5: return player.GetComponent<rg::CarController>() != nullptr || !robot || !robot->TransformBtn.Get();
    default: return false;
  }
}
