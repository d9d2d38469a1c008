#include "platform/ui/graphic.h"

#include "platform/ui/rect_transform.h"

#include <cmath>

namespace rg {

RG_REGISTER(Graphic)
RG_REGISTER(Text)
RG_REGISTER(Image)

void Image::SetFillAmount(float amount) {
  // A NaN (a health of 0 divided by 0) shows empty rather than poisoning the drawing.
  fillAmount_ = std::isnan(amount) ? 0.0f : Clamp01(amount);
}

void Image::SetNativeSize() {
  const auto& shown = activeSprite();
  if (!shown) return;
  if (auto* rect = GetComponent<RectTransform>()) rect->sizeDelta = shown->size();
}

}  // namespace rg
