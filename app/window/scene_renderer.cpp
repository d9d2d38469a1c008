#include "app/window/scene_renderer.h"

#include "app/window/gl.h"
#include "platform/render/render.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace app {
namespace {

constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormal;
out vec3 vNormal;
out vec3 vWorld;
void main() {
  vNormal = uNormal * aNormal;
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  gl_Position = uViewProjection * world;
}
)";

constexpr const char* kFragmentShader = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
uniform vec3 uLight;
uniform int uPointCount;
uniform vec4 uPoints[8];      // position, range
uniform vec4 uPointColors[8]; // colour times intensity
out vec4 fragColor;
void main() {
  // Faces are not culled (the scene's frame is left-handed), so a face seen from behind is lit
  // as its front would be.
  vec3 n = normalize(vNormal);
  float lambert = abs(dot(n, -uLight));
  vec3 lit = vec3(0.35 + 0.65 * lambert);
  // Point lights (flashes, explosions) fade linearly to nothing at their range.
  for (int i = 0; i < uPointCount; ++i) {
    vec3 toLight = uPoints[i].xyz - vWorld;
    float fade = max(0.0, 1.0 - length(toLight) / uPoints[i].w);
    lit += uPointColors[i].rgb * fade * abs(dot(n, normalize(toLight + vec3(1e-5))));
  }
  fragColor = vec4(uColor.rgb * lit, uColor.a);
}
)";

// The sun: from above, a little from the front and the right.
const rg::Vec3 kLight = glm::normalize(rg::Vec3(-0.35f, -1.0f, 0.45f));
const rg::Vec4 kSky{0.45f, 0.62f, 0.82f, 1.0f};

using Vertices = std::vector<float>;  // position, normal, position, normal...

void Put(Vertices& v, const rg::Vec3& p, const rg::Vec3& n) {
  v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
}

// A unit cube centred on the origin.
Vertices BoxVertices() {
  Vertices v;
  for (int axis = 0; axis < 3; ++axis)
    for (float side : {-1.0f, 1.0f}) {
      rg::Vec3 n(0.0f);
      n[axis] = side;
      rg::Vec3 a(0.0f), b(0.0f);
      a[(axis + 1) % 3] = 0.5f;
      b[(axis + 2) % 3] = 0.5f;
      const rg::Vec3 c = n * 0.5f;
      const rg::Vec3 q[4] = {c - a - b, c + a - b, c + a + b, c - a + b};
      for (int i : {0, 1, 2, 0, 2, 3}) Put(v, q[i], n);
    }
  return v;
}

// A sphere of diameter 1.
Vertices SphereVertices(int rings = 16, int segments = 24) {
  Vertices v;
  auto point = [&](int ring, int segment) {
    const float theta = static_cast<float>(ring) / static_cast<float>(rings) * 3.14159265f;
    const float phi = static_cast<float>(segment) / static_cast<float>(segments) * 6.2831853f;
    return rg::Vec3(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
  };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      const rg::Vec3 q[4] = {point(r, s), point(r + 1, s), point(r + 1, s + 1), point(r, s + 1)};
      for (int i : {0, 1, 2, 0, 2, 3}) Put(v, q[i] * 0.5f, q[i]);
    }
  return v;
}

// A cylinder of diameter 1 and height 1 along y, with its caps.
Vertices CylinderVertices(int segments = 24) {
  Vertices v;
  auto rim = [&](int s) {
    const float phi = static_cast<float>(s) / static_cast<float>(segments) * 6.2831853f;
    return rg::Vec3(std::cos(phi), 0.0f, std::sin(phi));
  };
  const rg::Vec3 top(0.0f, 0.5f, 0.0f);
  for (int s = 0; s < segments; ++s) {
    const rg::Vec3 a = rim(s), b = rim(s + 1);
    const rg::Vec3 q[4] = {a * 0.5f - top, b * 0.5f - top, b * 0.5f + top, a * 0.5f + top};
    const rg::Vec3 n[4] = {a, b, b, a};
    for (int i : {0, 1, 2, 0, 2, 3}) Put(v, q[i], n[i]);
    Put(v, top, rg::Vectors::up);
    Put(v, a * 0.5f + top, rg::Vectors::up);
    Put(v, b * 0.5f + top, rg::Vectors::up);
    Put(v, -top, rg::Vectors::down);
    Put(v, b * 0.5f - top, rg::Vectors::down);
    Put(v, a * 0.5f - top, rg::Vectors::down);
  }
  return v;
}

// A 1 x 1 square in the x-z plane, facing up.
Vertices PlaneVertices() {
  Vertices v;
  const rg::Vec3 q[4] = {{-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}, {-0.5f, 0.0f, 0.5f}};
  for (int i : {0, 1, 2, 0, 2, 3}) Put(v, q[i], rg::Vectors::up);
  return v;
}

unsigned Compile(GLenum type, const char* source, std::string& error) {
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("a shader did not compile: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Where the view goes without a camera in the scene: behind and above the player, or the origin.
rg::Mat4 DefaultView(const rg::Engine& engine) {
  rg::Vec3 target(0.0f);
  if (const rg::GameObject* player = engine.FindWithTag("Player")) target = player->transform().position();
  const rg::Vec3 eye = target + rg::Vec3(0.0f, 6.0f, -12.0f);
  const rg::Vec3 look = target + rg::Vec3(0.0f, 1.5f, 0.0f);
  return rg::CameraMath::View(eye, rg::LookRotation(look - eye));
}

}  // namespace

SceneRenderer::~SceneRenderer() {
  for (Mesh& mesh : meshes_) {
    if (mesh.vbo) glDeleteBuffers(1, &mesh.vbo);
    if (mesh.vao) glDeleteVertexArrays(1, &mesh.vao);
  }
  if (program_) glDeleteProgram(program_);
}

bool SceneRenderer::Init(std::string& error) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, error);
  if (!vs) return false;
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    error = "the scene's shaders did not link";
    return false;
  }
  uModel_ = glGetUniformLocation(program_, "uModel");
  uViewProjection_ = glGetUniformLocation(program_, "uViewProjection");
  uNormal_ = glGetUniformLocation(program_, "uNormal");
  uColor_ = glGetUniformLocation(program_, "uColor");
  uLight_ = glGetUniformLocation(program_, "uLight");
  uPointCount_ = glGetUniformLocation(program_, "uPointCount");
  uPoints_ = glGetUniformLocation(program_, "uPoints");
  uPointColors_ = glGetUniformLocation(program_, "uPointColors");

  const Vertices shapes[kMeshCount] = {BoxVertices(), SphereVertices(), CylinderVertices(), PlaneVertices()};
  for (int i = 0; i < kMeshCount; ++i) {
    Mesh& mesh = meshes_[i];
    glGenVertexArrays(1, &mesh.vao);
    glGenBuffers(1, &mesh.vbo);
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shapes[i].size() * sizeof(float)), shapes[i].data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    mesh.vertices = static_cast<int>(shapes[i].size() / 6);
  }
  glBindVertexArray(0);
  return true;
}

void SceneRenderer::DrawMesh(MeshKind kind, const rg::Mat4& model, const rg::Vec4& color) {
  const glm::mat3 linear(model);
  // A shape squashed flat along an axis has no normals to speak of; it is not drawn.
  if (std::abs(glm::determinant(linear)) < 1e-9f) return;
  const glm::mat3 normal = glm::transpose(glm::inverse(linear));
  glUniformMatrix4fv(uModel_, 1, GL_FALSE, glm::value_ptr(model));
  glUniformMatrix3fv(uNormal_, 1, GL_FALSE, glm::value_ptr(normal));
  glUniform4fv(uColor_, 1, glm::value_ptr(color));
  glBindVertexArray(meshes_[kind].vao);
  glDrawArrays(GL_TRIANGLES, 0, meshes_[kind].vertices);
}

void SceneRenderer::Draw(const rg::Engine& engine, int width, int height) {
  const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  const rg::Camera* camera = rg::Camera::Main(engine);
  const std::shared_ptr<rg::Material>& skybox = rg::RenderSettings::skybox(engine);
  const rg::Vec4 sky = skybox ? skybox->tint : camera ? camera->backgroundColor : kSky;
  const rg::Mat4 view = camera ? camera->ViewMatrix() : DefaultView(engine);
  const rg::Mat4 projection = camera ? camera->ProjectionMatrix(aspect) : rg::CameraMath::Perspective(60.0f, aspect, 0.3f, 1000.0f);
  const rg::Mat4 viewProjection = projection * view;

  glViewport(0, 0, width, height);
  glClearColor(sky.r, sky.g, sky.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glUseProgram(program_);
  glUniformMatrix4fv(uViewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform3fv(uLight_, 1, glm::value_ptr(kLight));
  {
    constexpr size_t kMaxPointLights = 8;
    std::vector<rg::Vec4> points, colors;
    for (const rg::Light* light : rg::Light::Visible(engine, kMaxPointLights)) {
      points.emplace_back(light->transform().position(), light->range);
      colors.emplace_back(light->color * light->intensity, 0.0f);
    }
    glUniform1i(uPointCount_, static_cast<GLint>(points.size()));
    if (!points.empty()) {
      glUniform4fv(uPoints_, static_cast<GLsizei>(points.size()), glm::value_ptr(points[0]));
      glUniform4fv(uPointColors_, static_cast<GLsizei>(colors.size()), glm::value_ptr(colors[0]));
    }
  }

  const std::vector<rg::ShapeRenderer*> visible = rg::ShapeRenderer::Visible(engine);
  // Solid shapes first with depth writes; see-through ones after, blended, without writing depth
  // so that they never hide each other.
  for (bool seeThrough : {false, true}) {
    if (seeThrough) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
    }
    for (const rg::ShapeRenderer* r : visible) {
      if ((r->color.a < 0.999f) != seeThrough || r->color.a <= 0.0f) continue;
      const rg::Mat4 frame = r->ShapeToWorld();
      const rg::Vec3 size = r->size;
      switch (r->shape) {
        // Until the machine meshes have their own geometry, they are drawn as their nearest primitive.
        case rg::Shape::BevelBox:
        case rg::Shape::Wedge:
        case rg::Shape::Box:
          DrawMesh(kBox, glm::scale(frame, size), r->color);
          break;
        case rg::Shape::Sphere:
          DrawMesh(kSphere, glm::scale(frame, rg::Vec3(std::max({size.x, size.y, size.z}))), r->color);
          break;
        case rg::Shape::TaperedCylinder:
        case rg::Shape::Tube:
        case rg::Shape::Cylinder:
          DrawMesh(kCylinder, glm::scale(frame, size), r->color);
          break;
        case rg::Shape::Plane:
          DrawMesh(kPlane, glm::scale(frame, rg::Vec3(size.x, 1.0f, size.z)), r->color);
          break;
        case rg::Shape::Capsule: {
          // A cylinder between two half-sphere caps, each cap as tall as the capsule is wide.
          const float cap = std::min(size.x, size.y);
          const float body = size.y - cap;
          DrawMesh(kCylinder, glm::scale(frame, rg::Vec3(size.x, std::max(body, 1e-3f), size.z)), r->color);
          for (float end : {-0.5f, 0.5f})
            DrawMesh(kSphere, glm::scale(glm::translate(frame, rg::Vec3(0.0f, end * body, 0.0f)), rg::Vec3(size.x, cap, size.z)),
                     r->color);
          break;
        }
      }
    }
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  // Beams: each segment a thin box from point to point, in the line's colour.
  for (const rg::LineRenderer* line : rg::LineRenderer::Visible(engine)) {
    const std::vector<rg::Vec3>& p = line->positions();
    for (size_t i = 1; i < p.size(); ++i) {
      const rg::Vec3 along = p[i] - p[i - 1];
      const float length = glm::length(along);
      if (length <= 1e-5f) continue;
      const rg::Mat4 frame = glm::translate(rg::Mat4(1.0f), (p[i] + p[i - 1]) * 0.5f) *
                             glm::mat4_cast(rg::LookRotation(along / length, std::fabs(along.y / length) > 0.99f ? rg::Vectors::right : rg::Vectors::up));
      DrawMesh(kBox, glm::scale(frame, rg::Vec3(line->width, line->width, length)), line->color);
    }
  }
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace app
