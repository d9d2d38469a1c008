// Where agents can walk: a navigation mesh made from the scene's static, solid colliders (ground,
// buildings, obstacles) by Recast, and the agents that follow paths on it by Detour.
//
// The mesh is made when an agent first needs it and made again when static geometry has come
// or gone (a level's other worlds destroyed at set-up, a scene loaded), at most once a frame.
// Geometry that hashes the same as the mesh in use keeps it. A scene may name a mesh baked into
// the content for it (a level's, written by `robot-game --bake-navmesh`): at the scene's first
// making of the mesh that file is loaded when it was baked of the same geometry. Otherwise, with
// a cache folder set, a mesh made once is loaded from there the next time the same geometry
// asks for it.
// Colliders with a rigid body, triggers and disabled colliders are not part of it: what moves
// is avoided by the physics, not by the paths.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <memory>
#include <string>
#include <vector>

namespace rg {

class Engine;

struct NavMeshBuildSettings {
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float agentClimb = 0.4f;  // the highest step an agent walks up
  float agentSlope = 45.0f;  // degrees
  float cellSize = 0.3f;
  float cellHeight = 0.2f;
  // Where made meshes are kept, each under the hash of the geometry and settings it was made
  // of, so that a level played again loads its mesh instead of making it; empty keeps none.
  std::string cacheFolder;
  // The mesh baked for the scene being loaded; tried once, when the mesh is next made (and then
  // forgotten), so that geometry changed later in play is never checked against it. Empty tries none.
  std::string bakedFile;
};

enum class BakedMeshState {
  NotNamed,  // the scene named no baked mesh
  Loaded,    // the baked mesh is the one in use
  Missing,   // there is no file: the mesh was made
  Stale,     // the file was baked of other geometry: the mesh was made
  Damaged,   // the file cannot be used: the mesh was made
};

struct BakedMeshReport {
  BakedMeshState state = BakedMeshState::NotNamed;
  std::string file;
  std::string reason;  // why it was not used
};

struct NavMeshHit {
  Vec3 position{0.0f};
  float distance = 0.0f;
  bool hit = false;
};

namespace NavMesh {
NavMeshBuildSettings& Settings(Engine& engine);
// The nearest point of the mesh within `maxDistance` of `position`.
bool SamplePosition(const Vec3& position, NavMeshHit& hit, float maxDistance);
// The corners of the shortest walk from `from` to `to`, both ends included; the walk ends at
// the reachable point nearest `to` when `to` cannot be reached. Empty when `from` is off the mesh.
std::vector<Vec3> CalculatePath(const Vec3& from, const Vec3& to);
// The same into a list the caller keeps, so that an agent that walks anew every frame (a chase)
// allocates nothing once its list has room; false when there is no walk, `corners` then empty.
bool CalculatePath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners);
// What came of the baked mesh the scene named, once the mesh is up to date.
const BakedMeshReport& Baked();
// The mesh in use as a baked file's bytes (the hash of the geometry it was made of, then Detour's
// data); the same geometry gives the same bytes. Empty when there is no mesh.
std::string File();
// Triangles of the mesh, three corners each, for drawing and tests.
std::vector<Vec3> Triangles();
}  // namespace NavMesh

// An agent: walks its object to a destination along the mesh, at its speed and acceleration,
// turning towards where it goes. Switched off, it stands where it is and keeps nothing moving.
class NavMeshAgent final : public Component {
  RG_COMPONENT(NavMeshAgent, Component)

  NavMeshAgent() = default;
  NavMeshAgent(const NavMeshAgent& other);
  NavMeshAgent& operator=(const NavMeshAgent&) = delete;  // copies only settings: renewed by a fresh copy

  float speed = 3.5f;          // units per second
  float angularSpeed = 120.0f; // degrees per second
  float acceleration = 8.0f;   // units per second per second
  float stoppingDistance = 0.0f;
  bool autoBraking = true;     // slows down to stop at the destination
  bool updateRotation = true;

  // False when the agent is off the mesh or the destination is not near it.
  bool SetDestination(const Vec3& target);
  const Vec3& destination() const { return destination_; }
  bool hasPath() const { return !corners_.empty(); }
  float remainingDistance() const;
  const Vec3& velocity() const { return velocity_; }
  void SetVelocity(const Vec3& velocity) { velocity_ = velocity; }
  bool isStopped = false;
  void ResetPath();
  // Puts the agent somewhere else at once, as far as the mesh allows.
  bool Warp(const Vec3& position);
  bool isOnNavMesh() const;

  // One movement over `dt` seconds; the navigation runs this for every enabled agent each frame.
  void Move(float dt);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Repath();

  Vec3 destination_{0.0f};
  bool wantsPath_ = false;
  std::vector<Vec3> corners_;  // still to reach, nearest first
  Vec3 velocity_{0.0f};
  uint64_t meshVersion_ = 0;
  bool warnedOffMesh_ = false;
  bool onMesh_ = false;
  float meshHeight_ = 0.0f;
};

}  // namespace rg
