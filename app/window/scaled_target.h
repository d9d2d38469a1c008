// The world drawn into a smaller picture than the window and stretched over it, for drivers that
// fill pixels slowly (a software rasteriser fills every pixel on the CPU: half the width and
// height is a quarter of the work). The interface is still drawn at the window's own size on top,
// so its text stays sharp.
#pragma once

#include <string>

namespace app {

class ScaledTarget {
 public:
  ScaledTarget() = default;
  ~ScaledTarget();
  ScaledTarget(const ScaledTarget&) = delete;
  ScaledTarget& operator=(const ScaledTarget&) = delete;

  // Needs the window's GL context current; false with the reason when the driver refuses it.
  bool Init(std::string& error);
  // Makes the picture `width` x `height` (made again only when that changes) and draws into it
  // from now on; false when the driver cannot make a picture that size.
  bool Begin(int width, int height);
  // Stretches the picture over the window's `width` x `height` pixels and draws there again.
  void End(int width, int height);

 private:
  void Release();

  unsigned framebuffer_ = 0, colour_ = 0, depth_ = 0;
  unsigned program_ = 0, vao_ = 0;
  int width_ = 0, height_ = 0;
};

// How much of the window's width and height the world is drawn at: `setting` (the
// RG_RENDER_SCALE environment variable, 0.25 to 1) when it is a number, else a half for a
// software rasteriser named by `renderer` (GL_RENDERER) and the whole for a graphics card.
float ChooseRenderScale(const char* setting, const std::string& renderer);

}  // namespace app
