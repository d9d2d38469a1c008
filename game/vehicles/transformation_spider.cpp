/*
 * Switches the player between a robot and its vehicle by way of a third model that plays the
 * change. RebotToCar and CarToRobot put that model in place of the old form and start a coroutine,
 * which after kChangeTime brings in the new form and moves the health, map, camera and controls
 * over to it. changing_ holds off a second change during the wait, and GameManager's Jet decides
 * which direction is allowed next. MyCurrentPlayer is the form that Recover heals in exchange for
 * coins.
 */
#include "game/vehicles/transformation_spider.h"

#include "game/characters/player_health.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/orv_game_controller.h"
#include "game/persistence/save_data.h"
#include "game/persistence/save_load.h"
#include "game/world/weapons.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/packages/minimap/minimap.h"
#include "platform/ui/ui.h"

#include <string>

RG_REGISTER(TransformationSpider, RG_METHOD(RebotToCar), RG_METHOD(CarToRobot), RG_METHOD(Recover),
            RG_METHOD(FuckHim), RG_METHOD(TransTest), RG_METHOD(TransTest2), RG_METHOD(UpdateCoins))

namespace {

// A control set is either in full use or invisible and let through to what lies below.
void ShowControls(const rg::Ref<rg::CanvasGroup>& group, bool shown) {
  rg::CanvasGroup* g = group.Get();
  if (!g) return;
  g->alpha = shown ? 1.0f : 0.0f;
  g->interactable = shown;
  g->blocksRaycasts = shown;
}

template <class T>
T* Entry(const std::vector<rg::Ref<T>>& list, int i) {
  // Gives null both for an index outside the list and for an empty entry, so callers need a single
  // test.
  return i >= 0 && i < static_cast<int>(list.size()) ? list[i].Get() : nullptr;
}

void Follow(const rg::Ref<rg::Minimap>& map, rg::GameObject* form) {
  if (rg::Minimap* m = map.Get()) m->SetTarget(form ? &form->transform() : nullptr);
}

// A PlayerHealth on the form itself wins over one among its children.
PlayerHealth* HealthOf(rg::GameObject& form) {
  if (auto* h = form.GetComponent<PlayerHealth>()) return h;
  return form.GetComponentInChildren<PlayerHealth>(true);
}

}  // namespace

int TransformationSpider::CharacterIndex(const char* operation) const {
  // CurrentPlayer counts from 1 and the lists from 0: player 3 gives index 2, while player 4 gives
  // 3 and is turned away without a log line. Because all four lists are checked here, callers may
  // index them directly once they get a result of 0 or more.
  const int i = GameManager::Instance().CurrentPlayer - 1;
  if (i < 0 || i > 2) return -1;  // a character without a vehicle
  if (!Entry(CarsPlayer, i) || !Entry(RoboPlayer, i) || !Entry(Animation, i) || !Entry(_Animator, i)) {
    rg::Log::Error(std::string("TransformationSpider.") + operation + ": character " + std::to_string(i + 1) +
                   " lacks its vehicle, robot, transformation model or animator");
    return -1;
  }
  return i;
}

void TransformationSpider::Start() {
  // Does its own range test because only the robot is needed here; CharacterIndex would also
  // demand the vehicle, the model and the animator.
  const int i = GameManager::Instance().CurrentPlayer - 1;
  if (rg::GameObject* robot = i >= 0 && i <= 2 ? Entry(RoboPlayer, i) : nullptr) {
    Follow(Map, robot);
    MyCurrentPlayer = robot;
  } else if (i < 0 || i > 2) {
    // No vehicle to become: the button would do nothing. The body in play is still the one the
    // map follows and the refill heals.
    rg::SetActive(CarButton, false);
    if (const Orv_GameController* controller = GameManager::FindController())
      if (rg::GameObject* body = controller->MyPlayerIs.Get()) {
        Follow(Map, body);
        MyCurrentPlayer = body;
      }
  }
  // Play opens in robot form, and with Jet false only RebotToCar gets past its check.
  ShowControls(CarControls, false);
  rg::SetActive(RebotButton, false);
  GameManager::Instance().Jet = false;
}

void TransformationSpider::RebotToCar() {
  const int i = CharacterIndex("RebotToCar");
  if (i < 0) return;
  // The buttons are hidden while a change runs; a call by name must not start a second one.
  if (changing_ || GameManager::Instance().Jet) return;
  rg::GameObject& robot = *RoboPlayer[i];
  rg::GameObject& model = *Animation[i];
  // Set as the change begins, not when the vehicle appears, so during the wait Jet is already true
  // although no vehicle is active yet.
  GameManager::Instance().Jet = true;
  rg::SetActive(CarButton, false);
  ShowControls(RoboControls, false);
  // The model takes the robot's place and facing before it is shown, so the swap happens on the
  // spot.
  model.transform().SetPosition(robot.transform().position());
  model.transform().SetRotation(robot.transform().rotation());
  model.SetActive(true);
  _Animator[i]->SetTrigger("Reverse");
  robot.SetActive(false);
  changing_ = true;
  StartCoroutine(WaitForVehicle(i));
}

rg::Routine TransformationSpider::WaitForVehicle(int i) {
  co_await rg::WaitForSeconds(kChangeTime);
  // Cleared before the checks below, so that an early return does not block later changes for
  // good.
  changing_ = false;
  // Looked up again by index, since either object may have gone during the wait and a reference
  // taken before it could dangle.
  rg::GameObject* car = Entry(CarsPlayer, i);
  rg::GameObject* robot = Entry(RoboPlayer, i);
  if (!car || !robot) {
    rg::Log::Error("TransformationSpider: the vehicle or the robot went during the change");
    co_return;
  }
  // The robot's first child marks where its vehicle appears.
  const rg::Transform* spot = robot->transform().childCount() > 0 ? robot->transform().GetChild(0) : nullptr;
  if (!spot) rg::Log::Error(robot->Path() + ": a robot needs its vehicle's spawn point as its first child");
  const rg::Transform& at = spot ? *spot : robot->transform();
  // Placed before it is activated, so the vehicle never appears where it was last left.
  car->transform().SetPositionAndRotation(at.position(), at.rotation());
  GameManager::Instance().Jet = true;
  rg::SetActive(RebotButton, true);
  Follow(Map, car);
  car->SetActive(true);
  // FuckHim launches through this reference, which is renewed at each change into a vehicle.
  MyWeapon = car->GetComponentInChildren<WeaponController>();
  rg::SetActive(RoboCamera, false);
  rg::SetActive(CarCamera, true);
  MyCurrentPlayer = car;
  HandHealthTo(*car);
  rg::SetActive(Animation[i], false);
  ShowControls(CarControls, true);
}

void TransformationSpider::CarToRobot() {
  const int i = CharacterIndex("CarToRobot");
  if (i < 0) return;
  if (changing_ || !GameManager::Instance().Jet) return;
  rg::GameObject& car = *CarsPlayer[i];
  rg::GameObject& model = *Animation[i];
  ShowControls(CarControls, false);
  rg::SetActive(RebotButton, false);
  // From here Jet alone would let RebotToCar through; changing_ is what holds it back until the
  // robot is out again.
  GameManager::Instance().Jet = false;
  // The first vehicle's model carries its turning-back point as a child; the others turn back
  // from their own origin.
  const rg::Transform* from = &car.transform();
  if (i == 0) {
    // Without that child, `from` stays on the vehicle's own transform and the change still goes
    // ahead.
    if (car.transform().childCount() > 0) from = car.transform().GetChild(0);
    else rg::Log::Error(car.Path() + ": the first vehicle needs its turning-back point as its first child");
  }
  model.transform().SetPosition(from->position());
  model.transform().SetRotation(from->rotation());
  model.SetActive(true);
  // The opposite trigger to the one RebotToCar sets on the same animator.
  _Animator[i]->SetTrigger("Frwd");
  car.SetActive(false);
  changing_ = true;
  StartCoroutine(WaitForRobot(i));
}

rg::Routine TransformationSpider::WaitForRobot(int i) {
  co_await rg::WaitForSeconds(kChangeTime);
  changing_ = false;
  rg::GameObject* robot = Entry(RoboPlayer, i);
  rg::GameObject* model = Entry(Animation, i);
  if (!robot || !model) {
    rg::Log::Error("TransformationSpider: the robot or its transformation model went during the change");
    co_return;
  }
  // Only the place follows the model: the robot keeps the facing it had.
  robot->transform().SetPosition(model->transform().position());
  rg::SetActive(CarButton, true);
  robot->SetActive(true);
  MyCurrentPlayer = robot;
  HandHealthTo(*robot);
  model->SetActive(false);
  rg::SetActive(RoboCamera, true);
  rg::SetActive(CarCamera, false);
  GameManager::Instance().Jet = false;
  Follow(Map, robot);
  ShowControls(RoboControls, true);
}

// The bar, not the old form, knows the health: both forms show on the same bar.
void TransformationSpider::HandHealthTo(rg::GameObject& form) {
  const rg::Image* bar = PlayerSlider.Get();
  if (!bar) {
    rg::Log::Error("TransformationSpider: no PlayerSlider to read the health from");
    return;
  }
  // A fill of 0.35 becomes a health of 35. The scale is fixed at 100, whatever maxHealth the new
  // form has.
  healthAmount = bar->fillAmount() * 100.0f;
  if (PlayerHealth* health = HealthOf(form)) health->SetCurrentHealth(healthAmount);
  else rg::Log::Error(form.Path() + ": the form in play has no PlayerHealth");
}

void TransformationSpider::Recover() {
  rg::GameObject* form = MyCurrentPlayer.Get();
  PlayerHealth* h = form ? HealthOf(*form) : nullptr;
  if (!h || !SaveData::Instance) {
    rg::Log::Error("TransformationSpider.Recover: no form in play with a PlayerHealth, or no save record");
    return;
  }
  SaveData& save = *SaveData::Instance;
  // Charges only when the refill can help. A form with maxHealth 80 that stands at 80 passes this
  // test but returns on the next line, with no charge and no dialog.
  if (save.Coins >= kRefillPrice && h->currentHealth() < 100.0f) {
    if (h->currentHealth() >= h->maxHealth) return;
    // The payment is saved before the health is given, so quitting right after a refill does not
    // bring the coins back.
    save.Coins -= kRefillPrice;
    Orv_SaveLoad::SaveProgress();
    UpdateCoins();
    h->ChangeHealth(100);
    return;
  }
  // Full health takes precedence over missing coins: at exactly 100 the player sees HealthFull
  // even with an empty balance, while at 60 with too few coins it is NotEnoughCash.
  rg::SetActive(h->currentHealth() == 100.0f ? HealthFull : NotEnoughCash, true);
  StartCoroutine(DialogInterval());
}

rg::Routine TransformationSpider::DialogInterval() {
  co_await rg::WaitForSeconds(kDialogTime);
  // Hides both dialogs, so the routine need not know which one Recover opened.
  rg::SetActive(NotEnoughCash, false);
  rg::SetActive(HealthFull, false);
}

void TransformationSpider::FuckHim() {
  // Does nothing while no weapon is held.
  if (WeaponController* weapon = MyWeapon.Get()) weapon->LaunchWeapon();
}

void TransformationSpider::TransTest() {
  // Plays the first character's animation alone: the forms, Jet and changing_ stay as they are.
  if (rg::Animator* a = Entry(_Animator, 0)) a->SetTrigger("Frwd");
}

void TransformationSpider::TransTest2() {
  if (rg::Animator* a = Entry(_Animator, 0)) a->SetTrigger("Reverse");
}

void TransformationSpider::UpdateCoins() {
  // Refreshed on call, as after a refill, and not every frame. Without a save record the text
  // keeps what it last showed.
  if (rg::Text* text = TotalCashAmount.Get(); text && SaveData::Instance)
    text->SetText(std::to_string(SaveData::Instance->Coins));
}
