// The first level's lessons: a panel at the top of the screen types out one step at a time
// (move, aim, fire, stomp, change to a car), and each message waits until the player has done
// what it says. The last lesson done completes an objective of the level.
#pragma once

#include "platform/core/component.h"

namespace rg {
class Engine;
class Transform;
}  // namespace rg

class GameTutorial;

namespace content {

// The messages on `canvas` and the tutorial with its watcher under `level`, the level's world
// root: both start when that level comes into play, and only then.
void BuildTutorial(rg::Engine& engine, rg::Transform& canvas, rg::Transform& level);

}  // namespace content

// Watches the player in play and tells the tutorial each step it sees done: the player walked
// a few metres, went into aim mode, fired, stomped, became a car.
class TutorialSteps : public rg::Component {
  RG_COMPONENT(TutorialSteps, rg::Component)

  rg::Ref<GameTutorial> Tutorial;
  float WalkDistance = 3.0f;

 protected:
  void Update() override;

 private:
  bool Done(int step, rg::GameObject& player);
  int watching_ = 0;
  rg::Vec3 from_{0.0f};
};
