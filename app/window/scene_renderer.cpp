#include "app/window/scene_renderer.h"

#include "app/window/gl_program.h"

#include "app/window/gl.h"
#include "platform/render/render.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace app {
namespace {

// Attribute slots: the mesh's, then the instance's (a matrix takes four).
enum : GLuint { kPosition = 0, kOffset = 1, kNormal = 2, kModel = 3, kSizeStretch = 7, kColor = 8, kExtra = 9 };

constexpr const char* kInstanceInputs = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aOffset;
layout(location = 2) in vec3 aNormal;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iSizeStretch;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iExtra;
uniform bool uNormalsFollowSize;
vec4 WorldPosition() {
  return iModel * vec4(aPosition * iSizeStretch.xyz + aOffset * iSizeStretch.w, 1.0);
}
)";

// Lighting that is linear across a face (the sun on flat faces, the sky's ambient, the
// highlight) is worked out per vertex; per pixel remain the shadow, the painted detail, the point
// lights and the fog. A software renderer fills a million pixels a frame, so what runs per pixel
// is kept to a few operations.
constexpr const char* kSceneVertex = R"(
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform vec3 uLight;        // the way the sunlight travels
uniform vec3 uSun;          // its colour, linear
uniform vec3 uSkyAmbient;   // light from above and from below, linear
uniform vec3 uGroundAmbient;
uniform vec3 uEye;
uniform float uShadowTexel;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec3 vAmbient;
out vec3 vSunLit;
out vec3 vShine;
out vec3 vShadow;
out float vFlash;
void main() {
  // Normals go through the inverse of the shape's scale. The object's frame turns and scales
  // but does not shear, so its inverse transpose is its columns over their squared lengths.
  vec3 n = uNormalsFollowSize ? aNormal / max(iSizeStretch.xyz, vec3(1e-6)) : aNormal;
  mat3 m = mat3(iModel);
  vec3 lengths2 = max(vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])), vec3(1e-12));
  n = normalize(m * (n / lengths2));
  vec4 world = WorldPosition();
  vec3 toEye = uEye - world.xyz;
  // An open surface seen from behind (a plane from below) is lit as its other side.
  if (dot(n, toEye) < 0.0) n = -n;
  vNormal = n;
  vWorld = world.xyz;
  // Colours are given as shown; light adds up in linear light (a display gamma of 2, close to
  // sRGB's and cheap to undo).
  vColor = vec4(iColor.rgb * iColor.rgb, iColor.a);
  vAmbient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
  float sunLit = max(dot(n, -uLight), 0.0);
  vSunLit = uSun * sunLit;
  vec3 halfway = normalize(normalize(toEye) - uLight);
  float h = max(dot(n, halfway), 0.0);
  h *= h;
  h *= h;
  h *= h;
  vShine = uSun * (sunLit > 0.0 ? h * h * h * 0.25 : 0.0);  // a highlight of power 48
  // Looked up a little off the surface, so that a face does not shadow itself.
  vShadow = (uLightViewProjection * vec4(world.xyz + n * (uShadowTexel * 2.0), 1.0)).xyz * 0.5 + 0.5 -
            vec3(0.0, 0.0, 0.001);
  vFlash = iExtra.x;
  gl_Position = uViewProjection * world;
}
)";

// SURFACE is 0 (plain), 1 (tiles) or 2 (windows): one program per kind of detail, so that no
// pixel pays for a detail it does not show. POINT_LIGHTS is 0 or 1, so that the frames without a
// flash or a blast (nearly all of them) do not carry the lights' loop: even run no times, it
// doubles what a software rasteriser spends on a pixel.
constexpr const char* kSceneFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
in vec3 vAmbient;
in vec3 vSunLit;
in vec3 vShine;
in vec3 vShadow;
in float vFlash;
uniform vec3 uEye;
uniform vec3 uFogColor;     // linear
uniform float uFogDensity;
uniform sampler2DShadow uShadowMap;
uniform int uPointCount;
uniform vec4 uPoints[8];      // position, range
uniform vec4 uPointColors[8]; // colour times intensity
out vec4 fragColor;

float Hash(vec2 p) {
  vec3 q = fract(vec3(p.xyx) * 0.1031);
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}

void main() {
  vec3 albedo = vColor.rgb;
  vec3 glow = vec3(0.0);
#if SURFACE == 1
  // Ground tiles: seams every four units, and tiles a shade apart.
  if (vNormal.y > 0.7) {
    vec2 cell = vWorld.xz * 0.25;
    vec2 inTile = abs(fract(cell) - 0.5);
    float seam = step(0.48, max(inTile.x, inTile.y));
    albedo *= (0.88 + 0.24 * Hash(floor(cell))) * (1.0 - 0.4 * seam);
  }
#elif SURFACE == 2
  // Rows of windows on a building's walls, some lit; the roof and the ground floor stay plain.
  if (abs(vNormal.y) < 0.3 && vWorld.y > 1.2) {
    vec2 cell = vec2((abs(vNormal.x) > abs(vNormal.z) ? vWorld.z : vWorld.x) / 3.0, (vWorld.y - 1.0) / 3.5);
    vec2 inCell = fract(cell);
    if (inCell.x > 0.22 && inCell.x < 0.78 && inCell.y > 0.25 && inCell.y < 0.8) {
      float lit = step(0.72, Hash(floor(cell) + vec2(17.0, 5.0)));
      albedo = mix(vec3(0.02, 0.03, 0.05), vec3(0.9, 0.6, 0.3), lit);
      glow = albedo * lit * 1.5;
    }
  }
#endif
  float shade = texture(uShadowMap, vShadow);
  vec3 lit = albedo * (vAmbient + vSunLit * shade) + vShine * shade + glow;
#if POINT_LIGHTS
  for (int i = 0; i < uPointCount; ++i) {
    vec3 toLight = uPoints[i].xyz - vWorld;
    float fade = max(0.0, 1.0 - length(toLight) / uPoints[i].w);
    lit += albedo * uPointColors[i].rgb * fade * 2.0;
  }
#endif
  // A machine just hit flashes white-hot and fades back.
  lit += (lit + vec3(0.6, 0.5, 0.4)) * (vFlash * 0.8);
  vec3 toEye = uEye - vWorld;
  float far = dot(toEye, toEye) * uFogDensity * uFogDensity;
  lit = mix(lit, uFogColor, far / (1.0 + far));
  fragColor = vec4(sqrt(lit), vColor.a);
}
)";

constexpr const char* kShadowVertex = R"(
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * WorldPosition(); }
)";

constexpr const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

// The sky behind everything: a sphere around the eye drawn at the far plane, coloured by the
// direction each vertex shows (per vertex: the sky is smooth, and cheap to fill); its clouds turn
// with the sky material's "_Rotation" (degrees).
constexpr const char* kSkyVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uViewProjection;
uniform vec3 uEye;
uniform vec3 uZenith;   // linear
uniform vec3 uHorizon;  // linear
uniform vec3 uLight;
uniform float uRotation;
out vec3 vSky;
float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float Noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(Hash(i), Hash(i + vec2(1, 0)), u.x), mix(Hash(i + vec2(0, 1)), Hash(i + vec2(1, 1)), u.x), u.y);
}
void main() {
  vec3 d = normalize(aPosition);
  float up = clamp(d.y, 0.0, 1.0);
  vec3 sky = mix(uHorizon, uZenith, sqrt(up));
  if (d.y < 0.0) sky = mix(uHorizon, uHorizon * 0.7, clamp(-d.y * 4.0, 0.0, 1.0));
  float sun = max(dot(d, -uLight), 0.0);
  sky += vec3(1.0, 0.9, 0.7) * pow(sun, 8.0) * 0.3;
  if (d.y > 0.0) {
    float a = radians(uRotation);
    vec2 onSky = mat2(cos(a), -sin(a), sin(a), cos(a)) * (d.xz / (d.y + 0.3));
    float cloud = Noise(onSky * 2.0) * 0.7 + Noise(onSky * 5.0) * 0.3;
    cloud = smoothstep(0.45, 0.75, cloud) * smoothstep(0.0, 0.3, d.y);
    sky = mix(sky, vec3(0.95, 0.95, 0.93), cloud * 0.7);
  }
  vSky = sky;
  gl_Position = (uViewProjection * vec4(uEye + d * 10.0, 1.0)).xyww;
}
)";

constexpr const char* kSkyFragment = R"(#version 330 core
in vec3 vSky;
out vec4 fragColor;
void main() { fragColor = vec4(sqrt(vSky), 1.0); }
)";

// The sun: from above, a little from the front and the right.
const rg::Vec3 kLight = glm::normalize(rg::Vec3(-0.35f, -1.0f, 0.45f));
const rg::Vec4 kSky{0.45f, 0.62f, 0.82f, 1.0f};
constexpr int kShadowMapSize = 1024;
constexpr float kShadowHalfSize = 45.0f;  // the sun's box around what the camera looks at
constexpr float kShadowDepth = 300.0f;
constexpr float kFogDensity = 0.0035f;    // per unit: a third of the way to the sky at 180 units
constexpr size_t kMaxPointLights = 8;
// A round shape whose radius is less than this fraction of its distance, about a dozen pixels
// across on a 720-pixel-high view, is drawn with its coarse mesh.
constexpr float kCoarseBelow = 0.02f;

rg::Vec3 Linear(const rg::Vec3& c) { return c * c; }

unsigned Link(const std::string& vertex, const std::string& fragment, std::string& error) {
  return LinkProgram(vertex.c_str(), fragment.c_str(), "the scene", error);
}

// Where the view goes without a camera in the scene: behind and above the player, or the origin.
rg::Mat4 DefaultView(const rg::Engine& engine) {
  rg::Vec3 target(0.0f);
  if (const rg::GameObject* player = engine.FindWithTag("Player")) target = player->transform().position();
  // The offsets follow the world's axes, so the view moves with the player but does not turn with
  // it. look - eye is a constant (0, -4.5, 12), so the direction is never zero.
  const rg::Vec3 eye = target + rg::Vec3(0.0f, 6.0f, -12.0f);
  const rg::Vec3 look = target + rg::Vec3(0.0f, 1.5f, 0.0f);
  return rg::CameraMath::View(eye, rg::LookRotation(look - eye));
}

// The six planes of a view's volume, each (normal, distance) with the inside positive.
void FrustumPlanes(const rg::Mat4& m, rg::Vec4 (&planes)[6]) {
  const rg::Vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]), row1(m[0][1], m[1][1], m[2][1], m[3][1]);
  const rg::Vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]), row3(m[0][3], m[1][3], m[2][3], m[3][3]);
  const rg::Vec4 raw[6] = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
  for (int i = 0; i < 6; ++i) planes[i] = raw[i] / std::max(glm::length(rg::Vec3(raw[i])), 1e-12f);
}

bool Inside(const rg::Vec4 (&planes)[6], const rg::Vec3& centre, float radius) {
  for (const rg::Vec4& p : planes)
    if (glm::dot(rg::Vec3(p), centre) + p.w < -radius) return false;
  return true;
}

void SetInstanceAttributes(size_t firstInstance) {
  const size_t stride = sizeof(SceneRenderer::Instance);
  const size_t base = firstInstance * stride;
  for (GLuint column = 0; column < 4; ++column)
    glVertexAttribPointer(kModel + column, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<void*>(base + column * 4 * sizeof(float)));
  glVertexAttribPointer(kSizeStretch, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                        reinterpret_cast<void*>(base + offsetof(SceneRenderer::Instance, sizeStretch)));
  glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                        reinterpret_cast<void*>(base + offsetof(SceneRenderer::Instance, color)));
  glVertexAttribPointer(kExtra, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                        reinterpret_cast<void*>(base + offsetof(SceneRenderer::Instance, extra)));
}

}  // namespace

SceneRenderer::~SceneRenderer() {
  for (auto& [key, mesh] : meshes_) {
    glDeleteBuffers(1, &mesh.vbo);
    glDeleteBuffers(1, &mesh.ibo);
    glDeleteVertexArrays(1, &mesh.vao);
  }
  if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
  if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
  if (skyVbo_) glDeleteBuffers(1, &skyVbo_);
  if (skyIbo_) glDeleteBuffers(1, &skyIbo_);
  if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
  if (shadowFramebuffer_) glDeleteFramebuffers(1, &shadowFramebuffer_);
  for (unsigned program : sceneProgram_)
    if (program) glDeleteProgram(program);
  for (unsigned program : {shadowProgram_, skyProgram_})
    if (program) glDeleteProgram(program);
}

bool SceneRenderer::Init(std::string& error) {
  const std::string header = "#version 330 core\n";
  const auto at = [](unsigned program, const char* name) { return glGetUniformLocation(program, name); };
  for (int variant = 0; variant < kSceneVariants; ++variant) {
    const int surface = variant % kSurfaces;
    const bool points = variant >= kSurfaces;
    const std::string define = header + "#define SURFACE " + std::to_string(surface) + "\n#define POINT_LIGHTS " +
                               (points ? "1" : "0") + "\n";
    const unsigned program = Link(header + kInstanceInputs + kSceneVertex, define + kSceneFragment, error);
    if (!program) return false;
    sceneProgram_[variant] = program;
    auto& u = scene_[variant];
    u.viewProjection = at(program, "uViewProjection");
    u.lightViewProjection = at(program, "uLightViewProjection");
    u.normalsFollowSize = at(program, "uNormalsFollowSize");
    u.light = at(program, "uLight");
    u.sun = at(program, "uSun");
    u.skyAmbient = at(program, "uSkyAmbient");
    u.groundAmbient = at(program, "uGroundAmbient");
    u.eye = at(program, "uEye");
    u.fogColor = at(program, "uFogColor");
    u.fogDensity = at(program, "uFogDensity");
    u.shadowMap = at(program, "uShadowMap");
    u.shadowTexel = at(program, "uShadowTexel");
    u.pointCount = at(program, "uPointCount");
    u.points = at(program, "uPoints");
    u.pointColors = at(program, "uPointColors");
  }
  shadowProgram_ = Link(header + kInstanceInputs + kShadowVertex, kShadowFragment, error);
  if (!shadowProgram_) return false;
  skyProgram_ = Link(kSkyVertex, kSkyFragment, error);
  if (!skyProgram_) return false;

  shadow_.lightViewProjection = at(shadowProgram_, "uLightViewProjection");
  shadow_.normalsFollowSize = at(shadowProgram_, "uNormalsFollowSize");
  sky_.viewProjection = at(skyProgram_, "uViewProjection");
  sky_.eye = at(skyProgram_, "uEye");
  sky_.zenith = at(skyProgram_, "uZenith");
  sky_.horizon = at(skyProgram_, "uHorizon");
  sky_.light = at(skyProgram_, "uLight");
  sky_.rotation = at(skyProgram_, "uRotation");

  {
    // The sky's sphere, finer than a shape's, positions only.
    const rg::MeshData dome = rg::BuildMesh({rg::Shape::Sphere, 0});
    std::vector<rg::Vec3> positions;
    for (const rg::MeshVertex& v : dome.vertices) positions.push_back(v.position);
    glGenVertexArrays(1, &skyVao_);
    glGenBuffers(1, &skyVbo_);
    glGenBuffers(1, &skyIbo_);
    glBindVertexArray(skyVao_);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions.size() * sizeof(rg::Vec3)), positions.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(rg::Vec3), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(dome.indices.size() * sizeof(uint32_t)), dome.indices.data(),
                 GL_STATIC_DRAW);
    skyIndices_ = static_cast<int>(dome.indices.size());
    glBindVertexArray(0);
  }
  glGenBuffers(1, &instanceBuffer_);

  glGenTextures(1, &shadowTexture_);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Beyond the sun's box nothing is in shadow.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  const float border[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &shadowFramebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    error = "the sun's shadow map cannot be drawn into";
    return false;
  }
  return true;
}

SceneRenderer::GpuMesh& SceneRenderer::MeshFor(uint32_t packed) {
  auto it = meshes_.find(packed);
  if (it != meshes_.end()) return it->second;
  const rg::MeshData data = rg::BuildMesh(rg::MeshKey::Unpacked(packed));
  GpuMesh mesh;
  mesh.indices = static_cast<int>(data.indices.size());
  mesh.normalsFollowSize = data.normalsFollowSize;
  mesh.closed = data.closed;
  glGenVertexArrays(1, &mesh.vao);
  glGenBuffers(1, &mesh.vbo);
  glGenBuffers(1, &mesh.ibo);
  glBindVertexArray(mesh.vao);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(rg::MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  const GLsizei stride = sizeof(rg::MeshVertex);
  glEnableVertexAttribArray(kPosition);
  glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(rg::MeshVertex, position)));
  glEnableVertexAttribArray(kOffset);
  glVertexAttribPointer(kOffset, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(rg::MeshVertex, offset)));
  glEnableVertexAttribArray(kNormal);
  glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(rg::MeshVertex, normal)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  for (GLuint slot = kModel; slot <= kExtra; ++slot) {
    glEnableVertexAttribArray(slot);
    glVertexAttribDivisor(slot, 1);
  }
  glBindVertexArray(0);
  return meshes_.emplace(packed, mesh).first->second;
}

void SceneRenderer::Gather(const rg::Engine& engine) {
  instances_.clear();
  solid_.clear();
  seeThrough_.clear();
  const double now = engine.time().time;
  const auto add = [&](const rg::Mat4& frame, const rg::ShapeGeometry& g, const rg::Vec4& color, float flash,
                       rg::Surface surface, bool castsShadow) {
    const glm::mat3 linear(frame);
    const float determinant = glm::determinant(linear);
    // A shape squashed flat along an axis has no normals to speak of; it is not drawn.
    if (std::abs(determinant) < 1e-9f) return;
    Instance instance;
    std::memcpy(instance.model, glm::value_ptr(frame), sizeof instance.model);
    const float sizeStretch[4] = {g.size.x, g.size.y, g.size.z, g.stretch};
    std::memcpy(instance.sizeStretch, sizeStretch, sizeof sizeStretch);
    std::memcpy(instance.color, glm::value_ptr(color), sizeof instance.color);
    const float extra[4] = {flash, static_cast<float>(surface), 0.0f, 0.0f};
    std::memcpy(instance.extra, extra, sizeof extra);
    const rg::Vec3 reach(glm::length(linear[0]) * g.halfExtents.x, glm::length(linear[1]) * g.halfExtents.y,
                         glm::length(linear[2]) * g.halfExtents.z);
    const uint32_t key = g.mesh.Packed() | static_cast<uint32_t>(surface) << 16 | (determinant < 0.0f ? kMirroredBit : 0u);
    const Item item{key, static_cast<uint32_t>(instances_.size()), 0.0f, rg::Vec3(frame[3]), glm::length(reach), castsShadow};
    instances_.push_back(instance);
    (color.a < 0.999f ? seeThrough_ : solid_).push_back(item);
  };
  rg::ShapeRenderer::Visible(engine, shapes_);
  for (const rg::ShapeRenderer* r : shapes_) {
    if (r->color.a <= 0.0f) continue;
    add(r->ShapeToWorld(), rg::GeometryOf(*r), r->color, r->FlashAt(now), r->surface, r->castShadows);
  }
  // Beams: each segment a thin box from point to point, in the line's colour.
  rg::ShapeGeometry beam;
  rg::LineRenderer::Visible(engine, lines_);
  for (const rg::LineRenderer* line : lines_) {
    if (line->color.a <= 0.0f) continue;
    const std::vector<rg::Vec3>& p = line->positions();
    for (size_t i = 1; i < p.size(); ++i) {
      const rg::Vec3 along = p[i] - p[i - 1];
      const float length = glm::length(along);
      if (length <= 1e-5f) continue;
      const rg::Vec3 up = std::fabs(along.y / length) > 0.99f ? rg::Vectors::right : rg::Vectors::up;
      const rg::Mat4 frame = glm::translate(rg::Mat4(1.0f), (p[i] + p[i - 1]) * 0.5f) *
                             glm::mat4_cast(rg::LookRotation(along / length, up));
      beam.size = {line->width, line->width, length};
      beam.halfExtents = beam.size * 0.5f;
      add(frame, beam, line->color, 0.0f, rg::Surface::Plain, false);
    }
  }
}

void SceneRenderer::Batch(const std::vector<Item>& from, const rg::Vec4 (&planes)[6], Order order, std::vector<Run>& runs) {
  runs.clear();
  culled_.clear();
  const bool shadows = order == Order::ByMesh;
  for (const Item& item : from)
    if ((!shadows || item.castsShadow) && Inside(planes, item.centre, item.radius)) {
      culled_.push_back(item);
      // Round shapes in the shadow map, or too small on screen for their facets to show, take
      // their coarse mesh: a software renderer pays for every triangle.
      const uint32_t shape = item.mesh >> 8 & 0xf;
      if (rg::IsRound(static_cast<rg::Shape>(shape)) && (shadows || item.radius < item.depth * kCoarseBelow))
        culled_.back().mesh |= rg::MeshKey::kCoarseBit;
    }
  // How far a shape's far side is: what puts the ground, around the eye but mostly behind
  // everything on it, after what stands on it.
  const auto reach = [](const Item& item) { return item.depth + item.radius; };
  switch (order) {
    case Order::FarthestFirst:
      // So that nearer see-through shapes blend over farther ones.
      std::sort(culled_.begin(), culled_.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });
      break;
    case Order::NearestFirst:
      std::sort(culled_.begin(), culled_.end(), [&](const Item& a, const Item& b) {
        return a.mesh != b.mesh ? a.mesh < b.mesh : reach(a) < reach(b);
      });
      break;
    case Order::ByMesh:
      std::sort(culled_.begin(), culled_.end(),
                [](const Item& a, const Item& b) { return a.mesh != b.mesh ? a.mesh < b.mesh : a.index < b.index; });
      break;
  }
  for (const Item& item : culled_) {
    const uint32_t at = static_cast<uint32_t>(upload_.size());
    upload_.push_back(instances_[item.index]);
    if (!runs.empty() && runs.back().mesh == item.mesh) {
      ++runs.back().count;
    } else {
      runs.push_back({item.mesh, at, 1u, reach(item)});
    }
  }
  // Opaque runs nearest first, each its nearest shapes first: a pixel that a near shape has
  // covered fails the depth test before it is shaded again for a farther one, which on a
  // software rasteriser halves the shading of a frame.
  if (order == Order::NearestFirst)
    std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.nearest < b.nearest; });
}

void SceneRenderer::DrawRuns(const std::vector<Run>& runs, Pass pass) {
  const bool shadows = pass == Pass::Shadows;
  unsigned current = 0;
  bool culling = false;
  for (const Run& run : runs) {
    const GpuMesh& mesh = MeshFor(run.mesh & 0xffff);
    const uint32_t variant = std::min<uint32_t>(run.mesh >> 16 & 0xff, kSurfaces - 1) + (pointLit_ ? kSurfaces : 0);
    // An opaque closed shape's faces turned from the eye lie behind its others: they are not
    // filled at all. The view's frame is left-handed, so faces wound outward show clockwise
    // (counter-clockwise once a mirroring frame has turned them). See-through shapes show their
    // far side through the near one, and the shadow map takes both.
    const bool cull = pass == Pass::Opaque && mesh.closed;
    if (cull != culling) {
      if (cull) glEnable(GL_CULL_FACE);
      else glDisable(GL_CULL_FACE);
      culling = cull;
    }
    if (cull) glFrontFace(run.mesh & kMirroredBit ? GL_CCW : GL_CW);
    const unsigned program = shadows ? shadowProgram_ : sceneProgram_[variant];
    if (program != current) glUseProgram(current = program);
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    SetInstanceAttributes(run.first);
    glUniform1i(shadows ? shadow_.normalsFollowSize : scene_[variant].normalsFollowSize, mesh.normalsFollowSize ? 1 : 0);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indices, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(run.count));
    ++drawCalls_;
    if (!shadows) shapesDrawn_ += static_cast<int>(run.count);
  }
  if (culling) glDisable(GL_CULL_FACE);
}

void SceneRenderer::Draw(const rg::Engine& engine, int width, int height) {
  drawCalls_ = shapesDrawn_ = 0;
  const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  const rg::Camera* camera = rg::Camera::Main(engine);
  const std::shared_ptr<rg::Material>& skybox = rg::RenderSettings::skybox(engine);
  const rg::Vec4 tint = skybox ? skybox->tint : camera ? camera->backgroundColor : kSky;
  const rg::Mat4 view = camera ? camera->ViewMatrix() : DefaultView(engine);
  const rg::Mat4 projection = camera ? camera->ProjectionMatrix(aspect) : rg::CameraMath::Perspective(60.0f, aspect, 0.3f, 1000.0f);
  const rg::Mat4 viewProjection = projection * view;
  const rg::Mat4 cameraToWorld = glm::inverse(view);
  const rg::Vec3 eye(cameraToWorld[3]);
  const rg::Vec3 forward = glm::normalize(rg::Vec3(cameraToWorld[2]));

  // The sun's box: centred a little ahead of the camera, its centre moved in whole shadow-map
  // texels so that shadow edges do not crawl as the camera moves.
  const rg::Vec3 lightUp = std::fabs(kLight.y) > 0.99f ? rg::Vectors::forward : rg::Vectors::up;
  rg::Vec3 focus = eye + forward * (kShadowHalfSize * 0.7f);
  const rg::Mat4 lightRotation = glm::lookAt(rg::Vec3(0.0f), kLight, lightUp);
  rg::Vec3 inLight(lightRotation * rg::Vec4(focus, 1.0f));
  const float texel = kShadowHalfSize * 2.0f / static_cast<float>(kShadowMapSize);
  inLight.x = std::floor(inLight.x / texel) * texel;
  inLight.y = std::floor(inLight.y / texel) * texel;
  focus = rg::Vec3(glm::inverse(lightRotation) * rg::Vec4(inLight, 1.0f));
  const rg::Mat4 lightView = glm::lookAt(focus - kLight * (kShadowDepth * 0.5f), focus, lightUp);
  const rg::Mat4 lightProjection =
      glm::ortho(-kShadowHalfSize, kShadowHalfSize, -kShadowHalfSize, kShadowHalfSize, 0.0f, kShadowDepth);
  const rg::Mat4 lightViewProjection = lightProjection * lightView;

  Gather(engine);
  shapesVisible_ = static_cast<int>(solid_.size() + seeThrough_.size());
  for (std::vector<Item>* items : {&solid_, &seeThrough_})
    for (Item& item : *items) item.depth = glm::length(item.centre - eye);
  rg::Vec4 cameraPlanes[6], lightPlanes[6];
  FrustumPlanes(viewProjection, cameraPlanes);
  FrustumPlanes(lightViewProjection, lightPlanes);
  upload_.clear();
  Batch(solid_, lightPlanes, Order::ByMesh, shadowRuns_);
  Batch(solid_, cameraPlanes, Order::NearestFirst, solidRuns_);
  Batch(seeThrough_, cameraPlanes, Order::FarthestFirst, seeThroughRuns_);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  if (upload_.size() > instanceCapacity_) {
    instanceCapacity_ = std::max(upload_.size(), instanceCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
  }
  if (!upload_.empty())
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(upload_.size() * sizeof(Instance)), upload_.data());

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);

  // Shadows first, into the sun's depth map; then back to the picture the frame is drawn into
  // (the window's, or a smaller one that the window stretches over itself).
  GLint target = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
  glViewport(0, 0, kShadowMapSize, kShadowMapSize);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  glUseProgram(shadowProgram_);
  glUniformMatrix4fv(shadow_.lightViewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
  DrawRuns(shadowRuns_, Pass::Shadows);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));

  glViewport(0, 0, width, height);
  glClear(GL_DEPTH_BUFFER_BIT);
  const rg::Vec3 zenith = Linear(rg::Vec3(tint) * 0.8f);
  const rg::Vec3 horizon = Linear(glm::mix(rg::Vec3(tint), rg::Vec3(0.9f, 0.92f, 0.95f), 0.55f));

  const rg::Vec3 sun(1.0f, 0.93f, 0.82f), skyAmbient = zenith * 0.9f + rg::Vec3(0.05f), groundAmbient(0.09f, 0.085f, 0.08f);
  rg::Vec4 points[kMaxPointLights], colors[kMaxPointLights];
  int pointCount = 0;
  rg::Light::Visible(engine, kMaxPointLights, lights_);
  for (const rg::Light* light : lights_) {
    points[pointCount] = rg::Vec4(light->transform().position(), light->range);
    colors[pointCount] = rg::Vec4(light->color * light->intensity, 0.0f);
    ++pointCount;
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  pointLit_ = pointCount > 0;
  for (int variant = pointLit_ ? kSurfaces : 0, last = variant + kSurfaces; variant < last; ++variant) {
    const auto& u = scene_[variant];
    glUseProgram(sceneProgram_[variant]);
    glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniformMatrix4fv(u.lightViewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
    glUniform3fv(u.light, 1, glm::value_ptr(kLight));
    glUniform3fv(u.sun, 1, glm::value_ptr(sun));
    glUniform3fv(u.skyAmbient, 1, glm::value_ptr(skyAmbient));
    glUniform3fv(u.groundAmbient, 1, glm::value_ptr(groundAmbient));
    glUniform3fv(u.eye, 1, glm::value_ptr(eye));
    glUniform3fv(u.fogColor, 1, glm::value_ptr(horizon));
    glUniform1f(u.fogDensity, kFogDensity);
    glUniform1f(u.shadowTexel, 1.0f / static_cast<float>(kShadowMapSize));
    glUniform1i(u.shadowMap, 0);
    glUniform1i(u.pointCount, pointCount);
    if (pointCount > 0) {
      glUniform4fv(u.points, pointCount, glm::value_ptr(points[0]));
      glUniform4fv(u.pointColors, pointCount, glm::value_ptr(colors[0]));
    }
  }
  DrawRuns(solidRuns_, Pass::Opaque);
  // The sky after the solid shapes, at the far plane, so that only the pixels they left
  // uncovered pay for it; without touching depth.
  glDepthMask(GL_FALSE);
  glUseProgram(skyProgram_);
  glUniformMatrix4fv(sky_.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform3fv(sky_.eye, 1, glm::value_ptr(eye));
  glUniform3fv(sky_.zenith, 1, glm::value_ptr(zenith));
  glUniform3fv(sky_.horizon, 1, glm::value_ptr(horizon));
  glUniform3fv(sky_.light, 1, glm::value_ptr(kLight));
  glUniform1f(sky_.rotation, skybox ? skybox->GetFloat("_Rotation") : 0.0f);
  glBindVertexArray(skyVao_);
  glDrawElements(GL_TRIANGLES, skyIndices_, GL_UNSIGNED_INT, nullptr);
  ++drawCalls_;
  glDepthMask(GL_TRUE);

  // See-through shapes after, blended, without writing depth so that they never hide each other.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  DrawRuns(seeThroughRuns_, Pass::SeeThrough);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace app
