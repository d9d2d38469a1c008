/*
 * Lights the edge of the screen toward the latest hit and shows a beating frame while health is
 * low. Each LateUpdate compares the player's hit count with the last one seen, sets one of four
 * glow levels to full and fades them all by time. The same pass then tests health against a share
 * of its maximum. BuildHurtFeedback creates the images, the frame and the alarm and fills the
 * references LateUpdate works through; an unset reference is skipped. Both sets of edges share one
 * order: top, right, bottom, left.
 */
#include "content/scenes/hurt_feedback.h"

#include "content/art/icons.h"
#include "content/art/sounds.h"
#include "content/scenes/ui_kit.h"
#include "game/characters/player_health.h"
#include "game/world/damage.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>

RG_REGISTER(HurtFeedback)

namespace {
constexpr float kGlowAlpha = 0.7f;
constexpr float kBeatsPerSecond = 1.6f;
}  // namespace

void HurtFeedback::LateUpdate() {
  const rg::GameObject* player = engine().FindWithTag("Player");
  const HitSense* sense = player ? player->GetComponent<HitSense>() : nullptr;
  // Another machine (a fold into the car, a new level) starts its own count: its earlier hits
  // are not new ones.
  if (player != watched_) {
    watched_ = player;
    // Taking over the current count keeps the next test quiet until this machine is hit again.
    seenHits_ = sense ? sense->hits : 0;
    health_ = player ? player->GetComponentInChildren<PlayerHealth>(true) : nullptr;
  }
  // The share of a full glow lost this frame: at 0.6 s, a frame of 0.06 s takes 0.1. The floor of
  // 0.01 s avoids a division by zero. Fading comes before the hit test, so a new glow gets one
  // frame at full strength.
  const float step = rg::Time::deltaTime() / std::max(FadeTime, 0.01f);
  for (float& g : glow_) g = std::max(0.0f, g - step);

  const rg::Camera* view = rg::Camera::Main(engine());
  // Several hits within one frame give a single glow, toward the last of them. Without a camera
  // the count is left as it was, so the hit shows once there is one.
  if (sense && sense->hits != seenHits_ && view) {
    seenHits_ = sense->hits;
    // The side of the screen toward the hit, as the view looks: ahead is the top edge.
    rg::Vec3 ahead = view->transform().forward(), right = view->transform().right();
    // Flattened to the ground, so neither the camera's tilt nor the hit's height sways the choice.
    // A view straight down leaves no length to normalize, hence the checks below.
    ahead.y = right.y = 0.0f;
    const rg::Vec3 to = sense->lastFrom - player->transform().position();
    const float a = glm::length(ahead) > 1e-4f ? glm::dot(to, glm::normalize(ahead)) : 0.0f;
    const float r = glm::length(right) > 1e-4f ? glm::dot(to, glm::normalize(right)) : 0.0f;
    // The larger share wins and its sign picks the side: a = -3, r = 2 gives 2, the bottom edge.
    // Ties go to top or bottom.
    const size_t edge = std::abs(a) >= std::abs(r) ? (a >= 0.0f ? 0 : 2) : (r >= 0.0f ? 1 : 3);
    // Set, not added, so repeated hits restart the fade and never exceed full.
    glow_[edge] = 1.0f;
  }
  for (size_t i = 0; i < Edges.size(); ++i)
    if (rg::Image* image = Edges[i].Get()) {
      const bool shown = glow_[i] > 0.0f;
      if (image->gameObject().activeSelf() != shown) image->gameObject().SetActive(shown);
      rg::Vec4 colour = image->color();
      colour.a = kGlowAlpha * glow_[i];
      image->SetColor(colour);
    }

  const PlayerHealth* health = health_.Get();
  // The dead get no warning, and the limit itself is not low: with a maximum of 100 and a share of
  // 0.25, 25 is fine and 24 is low.
  const bool low = health && !health->isDead && health->currentHealth() > 0.0f &&
                   health->currentHealth() < LowShare * health->maxHealth;
  if (low && !low_)
    if (rg::AudioSource* alarm = Alarm.Get()) alarm->Play();
  // Last frame's state makes the alarm start only on the fall into low health. It must be stored
  // before the return below, or the alarm would restart every frame when there is no frame object.
  low_ = low;
  rg::GameObject* warning = Warning.Get();
  if (!warning) return;
  if (warning->activeSelf() != low) warning->SetActive(low);
  if (!low) return;
  beat_ += rg::Time::deltaTime() * kBeatsPerSecond;
  // beat_ counts whole beats, so one unit is a full sine wave. The pulse runs from 0 to 1, and the
  // alpha below from 0.2 to 0.5.
  const float pulse = 0.5f + 0.5f * std::sin(beat_ * 6.2831853f);
  for (const rg::Ref<rg::Image>& side : WarningEdges)
    if (rg::Image* frame = side.Get()) {
      rg::Vec4 colour = frame->color();
      colour.a = 0.2f + 0.3f * pulse;
      frame->SetColor(colour);
    }
}

namespace content {
namespace {

// One edge's glow: `depth` pixels deep along the edge `edge` (0 top, 1 right, 2 bottom, 3 left).
rg::Image* Glow(rg::Engine& engine, const std::string& name, rg::Transform& parent, int edge, float depth) {
  rg::GameObject* object = engine.CreateObject(name, &parent);
  auto* rect = object->AddComponent<rg::RectTransform>();
  rect->Stretch();
  // Stretched over the whole screen, then pulled in to a band along its edge.
  switch (edge) {
    // Both vertical anchors now sit on the top edge, so sizeDelta's height is the whole depth, and
    // the pivot at the top makes the band hang inward. The other cases do the same for their
    // edges.
    case 0: rect->anchorMin = {0.0f, 1.0f}; rect->sizeDelta = {0.0f, depth}; rect->pivot = {0.5f, 1.0f}; break;
    case 1: rect->anchorMin = {1.0f, 0.0f}; rect->sizeDelta = {depth, 0.0f}; rect->pivot = {1.0f, 0.5f}; break;
    case 2: rect->anchorMax = {1.0f, 0.0f}; rect->sizeDelta = {0.0f, depth}; rect->pivot = {0.5f, 0.0f}; break;
    default: rect->anchorMax = {0.0f, 1.0f}; rect->sizeDelta = {depth, 0.0f}; rect->pivot = {0.0f, 0.5f}; break;
  }
  rect->SetAnchoredPosition({0.0f, 0.0f});
  auto* image = object->AddComponent<rg::Image>();
  image->sprite = art::EdgeGlow(edge);
  // Transparent at first. LateUpdate rewrites only the alpha, so the red is decided here.
  image->SetColor({0.9f, 0.05f, 0.02f, 0.0f});
  image->raycastTarget = false;
  object->SetActive(false);
  return image;
}

}  // namespace

void BuildHurtFeedback(rg::Engine& engine, rg::Transform& root) {
  rg::GameObject* holder = engine.CreateObject("HurtFeedback", &root);
  holder->AddComponent<rg::RectTransform>()->Stretch();
  // Siblings draw in order, so the first place puts the glows beneath the rest of the display.
  holder->transform().SetSiblingIndex(0);
  auto* feedback = holder->AddComponent<HurtFeedback>();
  const char* names[] = {"HitAhead", "HitRight", "HitBehind", "HitLeft"};
  // The odd edges, right and left, are 170 pixels deep, the top and bottom 120. The names follow
  // the same order.
  for (int edge = 0; edge < 4; ++edge)
    feedback->Edges[static_cast<size_t>(edge)] = Glow(engine, names[edge], holder->transform(), edge, edge % 2 ? 170.0f : 120.0f);
  rg::GameObject* warning = engine.CreateObject("LowHealth", &holder->transform());
  warning->AddComponent<rg::RectTransform>()->Stretch();
  for (int edge = 0; edge < 4; ++edge) {
    rg::Image* frame = Glow(engine, "Frame" + std::to_string(edge), warning->transform(), edge, 60.0f);
    // Glow returns its object switched off. LateUpdate switches only the parent, so each side has
    // to be on already.
    frame->gameObject().SetActive(true);
    feedback->WarningEdges[static_cast<size_t>(edge)] = frame;
  }
  warning->SetActive(false);
  feedback->Warning = warning;
  auto* alarm = holder->AddComponent<rg::AudioSource>();
  alarm->clip = art::LowHealthAlarm();
  alarm->playOnAwake = false;
  feedback->Alarm = alarm;
}

}  // namespace content
