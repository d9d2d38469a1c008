// The autoplay pilot: plays the level in the gameplay scene to its outcome with nothing but a
// player's input. Each frame it looks at what the screen shows (the briefing and its buttons,
// the beacon of the current objective, the enemies with their health bars, its own robot or
// car, the health bar, the coins, the clock) and answers with runner commands, the lines a
// script would hold: `click` on interface controls, `axis` for the stick and the look,
// `press` / `release` for the held buttons. The runner carries them out as it carries out a
// script's, so they reach the game through the player's own paths and a recording of a pilot
// run replays like any other session.
//
// What it reads is what a player could read off the screen or the minimap: where things stand
// and whether a wall is in the way (a ray is its eye), never a component's hidden state. It
// never moves anything itself and never sends the game a message. It routes over the navigation
// mesh, as a player who knows the map finds a way round the buildings, and it learns by feel how
// the stick and the look answer.
#pragma once

#include "platform/core/math.h"
#include "platform/core/object.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rg {
class Engine;
class GameObject;
class Transform;
}  // namespace rg

namespace app {

// What the pilot counted of its run, for the balance report.
struct PilotTally {
  int level = 0;
  int player = 0;
  bool decided = false;  // an outcome panel showed
  bool won = false;
  double playSeconds = 0.0;   // game seconds from the end of the briefing to the outcome
  int clockAfterBriefing = 0; // the countdown as the briefing closes; 0 for a level without one
  int secondsLeft = 0;        // what the countdown showed at the end
  float health = 1.0f;        // the health bar's fill at the end
  int shotsFired = 0;
  int shotsHit = 0;
  int coinsEarned = 0;        // as the result panel shows them
  int coinsAtStart = 0;
  int coinsAtEnd = 0;
  int refills = 0;
  int carTrips = 0;
  int stomps = 0;
};

class Pilot {
 public:
  explicit Pilot(rg::Engine& engine, uint64_t seed);

  // The input for the coming frame as runner command lines; often none.
  std::vector<std::string> Decide();
  // The runner could not carry out `line` (a control covered, hidden or switched off): the
  // pilot notes why and stops counting on that control for a while.
  void Refused(const std::string& line, const std::string& why);
  // An outcome panel shows: nothing is left to play.
  bool Finished() const { return tally_.decided; }
  const PilotTally& tally() const { return tally_; }
  // One line for the transcript: the outcome and the tally.
  std::string Summary() const;

 private:
  enum class Form { None, Robot, Car, Changing };
  struct Enemy {
    rg::GameObject* object = nullptr;
    rg::Vec3 centre{0.0f};
    float health = 1.0f;  // its bar's fill
    bool walker = false;  // a walking robot: stomps reach it
  };

  // ---- reading the screen
  void Look();
  bool Shown(const char* path) const;
  bool CanPress(const char* path) const;
  bool DismissCover();
  std::vector<Enemy> VisibleEnemies() const;
  bool Beacon(rg::Vec3& where) const;
  bool ClearView(const rg::Vec3& from, const rg::Vec3& to, const rg::GameObject* target) const;

  // ---- acting
  void Click(const char* path);
  void Axis(const char* name, float value);
  void Hold(const char* button, bool held);
  void Stick(const rg::Vec3& direction);
  void StopMoving();
  void LearnTheStick();
  bool StickIsWorldBound() const;
  void StopLooking();

  // ---- behaviours
  void Briefing();
  bool Lesson();
  const Enemy& Choose(const std::vector<Enemy>& enemies) const;
  bool SeekSupply(const std::vector<Enemy>& enemies);
  void Travel(const rg::Vec3& goal, bool mayDrive);
  void Drive(const rg::Vec3& goal);
  void Fight(const Enemy& enemy);
  void Aim(const Enemy& enemy);
  void LeaveAim();
  bool Unstick(float moved);
  rg::Vec3 KeepOffWalls(const rg::Vec3& way) const;
  rg::Vec3 AroundPads(const rg::Vec3& aim, const rg::Vec3& goal) const;
  rg::Vec3 NextCorner(const rg::Vec3& goal);
  float PathLength(const rg::Vec3& goal);

  rg::Engine& engine_;
  uint64_t seed_;
  std::vector<std::string> out_;
  mutable std::string cover_;  // what last lay over a control the pilot wanted
  PilotTally tally_;

  // What this frame showed.
  rg::GameObject* body_ = nullptr;
  Form form_ = Form::None;
  bool aiming_ = false;
  float health_ = 1.0f;
  int coins_ = 0;
  double now_ = 0.0;  // the run's clock (game time stops during pauses and the outcome)

  // What the pilot remembers between frames, as a player would.
  bool started_ = false;  // the briefing is behind it
  double startedAt_ = 0.0;
  double nextClick_ = 0.0;
  bool briefingRead_ = false;
  float held_[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // Horizontal, Vertical, Mouse X, Mouse Y
  bool fireHeld_ = false;
  bool jumpHeld_ = false;
  double aimSince_ = 0.0;
  double nextShot_ = 0.0;
  double releaseAt_ = 0.0;
  rg::Ref<rg::GameObject> shotAt_;
  float shotAtHealth_ = 1.0f;
  double judgeHitAt_ = 0.0;
  int missesInRow_ = 0;
  double closeInUntil_ = 0.0;
  float sidestepSide_ = 1.0f;
  double lastInSight_ = -1.0;
  std::vector<rg::Vec3> path_;
  rg::Vec3 pathGoal_{1e9f};
  double pathAt_ = -1.0;
  rg::Vec3 lastPlace_{0.0f};
  double lastPlaceAt_ = 0.0;
  double unstickUntil_ = 0.0;
  float unstickSide_ = 1.0f;
  int unsticks_ = 0;
  double retreatUntil_ = 0.0;
  double nextStomp_ = 0.0;
  double nextRefill_ = 0.0;
  double carRefusedUntil_ = 0.0;
  int carStucks_ = 0;
  double walkUntil_ = 0.0;
  const rg::Transform* supplyLogged_ = nullptr;
  const rg::GameObject* crateLogged_ = nullptr;
  int crateShotsFrom_ = 0;
  std::vector<const rg::GameObject*> hopelessCrates_;  // compared, never followed
  std::optional<rg::Vec3> lessonWalk_;  // where the walking lesson heads
  // What the stick did: where the body went against where each reading of the stick points.
  std::optional<rg::Vec3> feelFrom_;
  double feelAt_ = 0.0;
  rg::Vec3 feelCamera_{0.0f};
  rg::Vec3 feelWorld_{0.0f};
  float cameraScore_ = 0.0f;
  float worldScore_ = 0.0f;  // the car wedged itself: walk for a while
  double formSince_ = 0.0;
  Form lastForm_ = Form::None;
};

}  // namespace app
