// What an interface element shows: a text or an image. Every graphic has a colour (RGBA,
// 0 to 1) and, unless told otherwise, takes the pointer: it is what a press hits.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/sprite.h"

#include <memory>
#include <string>
#include <string_view>

namespace rg {

namespace Colors {
inline constexpr Vec4 white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Vec4 black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Vec4 gray{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Vec4 red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Vec4 green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Vec4 blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Vec4 yellow{1.0f, 0.92f, 0.016f, 1.0f};
inline constexpr Vec4 clear{0.0f, 0.0f, 0.0f, 0.0f};
}  // namespace Colors

class Graphic : public Component {
 public:
  using Self = Graphic;
  using Super = Component;
  static const TypeInfo& StaticType();
  const TypeInfo& Type() const override { return StaticType(); }

  const Vec4& color() const { return color_; }
  void SetColor(const Vec4& color) { color_ = color; }
  bool raycastTarget = true;

 protected:
  Vec4 color_ = Colors::white;
};

enum class TextAnchor : uint8_t {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

class Text final : public Graphic {
  RG_COMPONENT(Text, Graphic)

  Text() { color_ = Vec4(0.196f, 0.196f, 0.196f, 1.0f); }

  const std::string& text() const { return text_; }
  // Written over the text it had, so that a text changed every frame keeps its room.
  void SetText(std::string_view text) { text_.assign(text); }
  // Room for a text of `size` bytes, for one that grows to it letter by letter.
  void ReserveText(size_t size) { text_.reserve(size); }
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;

 private:
  std::string text_;
};

enum class ImageType : uint8_t { Simple, Sliced, Tiled, Filled };
enum class FillMethod : uint8_t { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image final : public Graphic {
  RG_COMPONENT(Image, Graphic)

  std::shared_ptr<Sprite> sprite;
  // Shown instead of `sprite` while set (a button's picture in another mode).
  std::shared_ptr<Sprite> overrideSprite;
  const std::shared_ptr<Sprite>& activeSprite() const { return overrideSprite ? overrideSprite : sprite; }

  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;  // the side or corner the fill grows from
  bool fillClockwise = true;
  bool preserveAspect = false;

  // The shown share of a filled image, always within 0 to 1 whatever it is given.
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);

  // Gives the element the pixel size of its sprite.
  void SetNativeSize();

 private:
  float fillAmount_ = 1.0f;
};

}  // namespace rg
