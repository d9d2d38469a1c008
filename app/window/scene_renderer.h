// Draws the 3D scene from the main camera (or, without one, from behind and above the player):
// a sky, then every visible shape renderer and beam lit by the sun and the point lights, with the
// sun's shadows, distance fog and painted surface detail, in linear light shown gamma-correct.
//
// Shapes are drawn instanced: one draw call per mesh for all the shapes that use it, whatever
// their colour, after culling those outside the view (or, for shadows, outside the sun's box).
#pragma once

#include "platform/core/engine.h"
#include "platform/render/meshes.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace rg {
class Light;
class LineRenderer;
}  // namespace rg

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

  // Of the last frame drawn: draw calls, and shapes drawn of those visible.
  int drawCalls() const { return drawCalls_; }
  int shapesDrawn() const { return shapesDrawn_; }
  int shapesVisible() const { return shapesVisible_; }

  // Per shape on the GPU: its frame (without its size), its size and stretch, its colour, and
  // the hit glow and surface detail.
  struct Instance {
    float model[16];
    float sizeStretch[4];
    float color[4];
    float extra[4];
  };

 private:
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indices = 0;
    bool normalsFollowSize = true;
    bool closed = true;
  };
  // Set on a shape whose frame mirrors it (a negative scale), which turns its faces' winding.
  static constexpr uint32_t kMirroredBit = 1u << 24;
  struct Item {
    uint32_t mesh;  // MeshKey::Packed(), the surface detail in bits 16 to 23, kMirroredBit
    uint32_t index; // into items' instances
    float depth;    // distance from the eye: see-through shapes are drawn farthest first
    rg::Vec3 centre;
    float radius;
    bool castsShadow;
  };

  // One instanced draw: `count` shapes of one mesh from `first` in the uploaded instances.
  struct Run {
    uint32_t mesh, first, count;
    float nearest;  // the reach from the eye of its first shape
  };
  // The shadow map's casters by mesh alone, opaque shapes nearest first, see-through ones
  // farthest first.
  enum class Order { ByMesh, NearestFirst, FarthestFirst };

  GpuMesh& MeshFor(uint32_t packed);
  void Gather(const rg::Engine& engine);
  // Writes the culled items of `from` into `runs`, in `order`, and their instances to upload_.
  void Batch(const std::vector<Item>& from, const rg::Vec4 (&planes)[6], Order order, std::vector<Run>& runs);
  // Each run is drawn by the scene program of its surface detail, or all by the shadow program.
  enum class Pass { Shadows, Opaque, SeeThrough };
  void DrawRuns(const std::vector<Run>& runs, Pass pass);
  void DrawShadows(const rg::Mat4& lightViewProjection);

  static constexpr int kSurfaces = 3;  // rg::Surface's kinds
  // A program per surface, without point lights, then the same with them.
  static constexpr int kSceneVariants = kSurfaces * 2;
  unsigned sceneProgram_[kSceneVariants] = {}, shadowProgram_ = 0, skyProgram_ = 0;
  bool pointLit_ = false;  // this frame has point lights on
  struct {
    int viewProjection = -1, lightViewProjection = -1, normalsFollowSize = -1, light = -1, sun = -1, skyAmbient = -1,
        groundAmbient = -1, eye = -1, fogColor = -1, fogDensity = -1, shadowMap = -1, shadowTexel = -1,
        pointCount = -1, points = -1, pointColors = -1;
  } scene_[kSceneVariants];
  struct {
    int lightViewProjection = -1, normalsFollowSize = -1;
  } shadow_;
  struct {
    int viewProjection = -1, eye = -1, zenith = -1, horizon = -1, light = -1, rotation = -1;
  } sky_;
  unsigned skyVao_ = 0, skyVbo_ = 0, skyIbo_ = 0;
  int skyIndices_ = 0;
  unsigned instanceBuffer_ = 0;
  size_t instanceCapacity_ = 0;
  unsigned shadowFramebuffer_ = 0, shadowTexture_ = 0;
  std::unordered_map<uint32_t, GpuMesh> meshes_;

  // Scratch of one frame, kept so that a steady frame allocates nothing.
  std::vector<rg::ShapeRenderer*> shapes_;
  std::vector<rg::LineRenderer*> lines_;
  std::vector<rg::Light*> lights_;
  std::vector<Instance> instances_;
  std::vector<Item> solid_, seeThrough_;
  std::vector<Item> culled_;
  std::vector<Instance> upload_;
  std::vector<Run> shadowRuns_, solidRuns_, seeThroughRuns_;
  int drawCalls_ = 0, shapesDrawn_ = 0, shapesVisible_ = 0;
};

}  // namespace app
