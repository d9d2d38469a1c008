// Draws the scene's particle systems over the shaded scene, against its depth: every particle a
// camera-facing billboard (a soft round spot, or a streak along its flight), blended by adding
// light (fire, sparks, tracers) or by its alpha (smoke, dust, debris). The particles of one
// system go to the GPU together and are drawn in one instanced call.
#pragma once

#include "platform/core/engine.h"

#include <string>
#include <vector>

namespace app {

class ParticleRenderer {
 public:
  ParticleRenderer() = default;
  ~ParticleRenderer();
  ParticleRenderer(const ParticleRenderer&) = delete;
  ParticleRenderer& operator=(const ParticleRenderer&) = delete;

  // Needs the window's GL context current; false with the reason when the shader will not build.
  bool Init(std::string& error);
  // From the main camera; nothing without one. Leaves blending and depth writes as it found
  // them: off and on.
  void Draw(const rg::Engine& engine, int width, int height);
  int drawCalls() const { return drawCalls_; }  // of the last Draw

 private:
  unsigned program_ = 0;
  unsigned vao_ = 0, quad_ = 0, instances_ = 0;
  int uViewProjection_ = -1, uCameraRight_ = -1, uCameraUp_ = -1, uCameraForward_ = -1;
  size_t capacity_ = 0;        // floats the instance buffer holds
  std::vector<float> staging_; // kept between frames: no allocation once warm
  int drawCalls_ = 0;
};

}  // namespace app
