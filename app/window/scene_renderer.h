// Draws the 3D scene: every visible shape renderer as a Lambert-shaded primitive under one
// directional light and an ambient term, from the main camera or, without one, from a view
// behind and above the player.
#pragma once

#include "platform/core/engine.h"

#include <string>

namespace app {

class SceneRenderer {
 public:
  SceneRenderer() = default;
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Needs the window's GL context current; false with the reason when a shader will not build.
  bool Init(std::string& error);
  void Draw(const rg::Engine& engine, int width, int height);

 private:
  struct Mesh {
    unsigned vao = 0;
    unsigned vbo = 0;
    int vertices = 0;
  };
  enum MeshKind { kBox, kSphere, kCylinder, kPlane, kMeshCount };

  void DrawMesh(MeshKind kind, const rg::Mat4& model, const rg::Vec4& color);

  unsigned program_ = 0;
  int uModel_ = -1, uViewProjection_ = -1, uNormal_ = -1, uColor_ = -1, uLight_ = -1;
  int uPointCount_ = -1, uPoints_ = -1, uPointColors_ = -1;
  Mesh meshes_[kMeshCount];
};

}  // namespace app
