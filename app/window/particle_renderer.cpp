/*
 * Draws every visible particle system as camera-facing quads, one instanced draw call per system.
 * Init builds the program and a vertex array that joins a fixed quad with a per-particle buffer,
 * and must succeed before Draw shows anything. Draw turns each system's particles into world-space
 * floats in staging_, uploads them to the shared buffer and draws them before the next system
 * overwrites it. Both calls and the destructor need the GL context current.
 */
#include "app/window/particle_renderer.h"

#include "app/window/gl_program.h"

#include "app/window/gl.h"
#include "platform/core/transform.h"
#include "platform/render/render.h"

#include <glm/gtc/type_ptr.hpp>

namespace app {
namespace {

// Expands each corner around the particle's centre. The streak's part along the view direction is
// removed first, so one flying straight at the camera stays a round spot. With size 0.2 and a
// visible streak of length 1, reach is 0.1 + 0.5 = 0.6: the quad is 1.2 long and 0.2 wide.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aCorner;     // -1 to 1 across the quad
layout(location = 1) in vec4 aCenterSize; // world centre, size
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec3 aStreak;     // world length along the flight; zero for a spot
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec3 uCameraForward;
out vec2 vCorner;
out vec4 vColor;
void main() {
  float halfSize = aCenterSize.w * 0.5;
  vec3 along = uCameraRight;
  vec3 across = uCameraUp;
  float reach = halfSize;
  // A streak lies along its flight as the camera sees it, as wide as the particle is big.
  vec3 seen = aStreak - dot(aStreak, uCameraForward) * uCameraForward;
  if (dot(seen, seen) > 1e-8) {
    along = normalize(seen);
    across = normalize(cross(uCameraForward, along));
    reach = halfSize + 0.5 * sqrt(dot(seen, seen));
  }
  vec3 world = aCenterSize.xyz + along * aCorner.x * reach + across * aCorner.y * halfSize;
  vCorner = aCorner;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Here r is the squared distance from the centre, which needs no square root. Half way to the rim
// r is 0.25, so the alpha is scaled by 0.75 * 0.75, about 0.56.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  // A soft round spot: full in the middle, nothing at the rim.
  float r = dot(vCorner, vCorner);
  if (r >= 1.0) discard;
  float soft = 1.0 - r;
  fragColor = vec4(vColor.rgb, vColor.a * soft * soft);
}
)";

// Must match the attribute sizes in Init (4 + 4 + 3) and the order of the values written in Draw.
constexpr int kFloatsPerParticle = 11;  // centre and size, colour, streak

}  // namespace

ParticleRenderer::~ParticleRenderer() {
  if (instances_) glDeleteBuffers(1, &instances_);
  if (quad_) glDeleteBuffers(1, &quad_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

bool ParticleRenderer::Init(std::string& error) {
  program_ = LinkProgram(kVertexShader, kFragmentShader, "the particles", error);
  if (!program_) return false;
  uViewProjection_ = glGetUniformLocation(program_, "uViewProjection");
  uCameraRight_ = glGetUniformLocation(program_, "uCameraRight");
  uCameraUp_ = glGetUniformLocation(program_, "uCameraUp");
  uCameraForward_ = glGetUniformLocation(program_, "uCameraForward");

  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  // Ordered for a triangle strip: the two middle corners are shared by both triangles.
  const float corners[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
  glGenBuffers(1, &quad_);
  glBindBuffer(GL_ARRAY_BUFFER, quad_);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glGenBuffers(1, &instances_);
  // The buffer has no storage yet. The attribute pointers refer to the buffer object itself, so
  // they stay valid when Draw allocates or enlarges its storage.
  glBindBuffer(GL_ARRAY_BUFFER, instances_);
  const GLsizei stride = kFloatsPerParticle * sizeof(float);
  const int sizes[] = {4, 4, 3};
  size_t offset = 0;
  for (int a = 0; a < 3; ++a) {
    glEnableVertexAttribArray(static_cast<GLuint>(a + 1));
    glVertexAttribPointer(static_cast<GLuint>(a + 1), sizes[a], GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset * sizeof(float)));
    // Advances once per instance, so all four corners of a quad read the same particle; attribute
    // 0 keeps advancing per vertex.
    glVertexAttribDivisor(static_cast<GLuint>(a + 1), 1);
    offset += static_cast<size_t>(sizes[a]);
  }
  glBindVertexArray(0);
  return true;
}

void ParticleRenderer::Draw(const rg::Engine& engine, int width, int height) {
  // Reset before the early returns, so a frame without particles counts zero.
  drawCalls_ = 0;
  const rg::Camera* camera = rg::Camera::Main(engine);
  if (!camera || !program_) return;
  const std::vector<rg::ParticleSystem*> systems = rg::ParticleSystem::Visible(engine);
  if (systems.empty()) return;
  const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  const rg::Mat4 viewProjection = camera->ProjectionMatrix(aspect) * camera->ViewMatrix();
  const rg::Transform& eye = camera->transform();

  glUseProgram(program_);
  glUniformMatrix4fv(uViewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform3fv(uCameraRight_, 1, glm::value_ptr(eye.right()));
  glUniform3fv(uCameraUp_, 1, glm::value_ptr(eye.up()));
  glUniform3fv(uCameraForward_, 1, glm::value_ptr(eye.forward()));
  glBindVertexArray(vao_);
  // The vertex array does not record this binding, and the uploads below go to whichever buffer is
  // bound here.
  glBindBuffer(GL_ARRAY_BUFFER, instances_);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  // The depth test stays on, so nearer surfaces already in the depth buffer still cover them.
  glDepthMask(GL_FALSE);  // particles hide nothing, not even each other

  for (const rg::ParticleSystem* system : systems) {
    const std::vector<rg::Particle>& particles = system->particles();
    const rg::Mat4 toWorld = system->SimulationToWorld();
    // Rotation and scale without the translation, since a velocity is a direction and must not be
    // shifted by the system's position.
    const glm::mat3 turn(toWorld);
    staging_.resize(particles.size() * kFloatsPerParticle);
    float* out = staging_.data();
    for (const rg::Particle& p : particles) {
      const rg::Vec3 at(toWorld * rg::Vec4(p.position, 1.0f));
      const rg::Vec4 color = system->ColorOf(p);
      const rg::Vec3 streak = system->lengthScale > 0.0f ? turn * (p.velocity * system->lengthScale) : rg::Vec3(0.0f);
      const float values[kFloatsPerParticle] = {at.x,    at.y,    at.z,    system->SizeOf(p), color.r, color.g,
                                                color.b, color.a, streak.x, streak.y,         streak.z};
      std::copy(values, values + kFloatsPerParticle, out);
      out += kFloatsPerParticle;
    }
    const size_t floats = staging_.size();
    if (floats > capacity_) {
      // At least doubling keeps reallocations rare: going from 100 to 101 particles needs 1111
      // floats and reserves 2200.
      capacity_ = std::max(floats, capacity_ * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(float)), nullptr, GL_STREAM_DRAW);
    }
    // Reusing the buffer from its start is sound because GL carries out commands in order: the
    // previous system's draw reads its own data.
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(floats * sizeof(float)), staging_.data());
    if (system->blend == rg::ParticleBlend::Additive)
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(particles.size()));
    ++drawCalls_;
  }
  glBindVertexArray(0);
  // Depth writes must come back on, because the mask also applies to clearing the depth buffer.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace app
