/*
 * Works out a canvas's pixels per unit, keeps the interface system's canvas list in step with
 * enabling and disabling, and walks up the hierarchy to decide whether canvas groups permit input.
 */
#include "platform/ui/canvas.h"

#include "platform/core/engine.h"
#include "platform/ui/ui_system.h"

#include <cmath>

namespace rg {

RG_REGISTER(Canvas)
RG_REGISTER(CanvasGroup)

float Canvas::ScaleFor(Vec2 screenSize) const {
  if (!scaleWithScreenSize || referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f ||
      screenSize.x <= 0.0f || screenSize.y <= 0.0f)
    return scaleFactor > 0.0f ? scaleFactor : 1.0f;
  const float logWidth = std::log2(screenSize.x / referenceResolution.x);
  const float logHeight = std::log2(screenSize.y / referenceResolution.y);
  // For a 1280x720 reference on a 2560x720 screen the logs are 1 and 0; at match 0.5 the scale is
  // 2^0.5, about 1.41.
  return std::exp2(logWidth + (logHeight - logWidth) * Clamp01(matchWidthOrHeight));
}

void Canvas::OnEnable() { engine().System<UISystem>().AddCanvas(*this); }
void Canvas::OnDisable() {
  if (UISystem* ui = engine().FindSystem<UISystem>()) ui->RemoveCanvas(*this);
}

bool GroupsAllowInteraction(const GameObject& object) {
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    const CanvasGroup* group = t->gameObject().GetComponent<CanvasGroup>();
    if (!group || !group->enabled()) continue;
    if (!group->interactable) return false;
    // Stops here, so a non-interactable group further up has no effect.
    if (group->ignoreParentGroups) return true;
  }
  return true;
}

}  // namespace rg
