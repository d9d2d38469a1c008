/*
 * Keeps one offscreen framebuffer, with a colour texture and a depth renderbuffer, and copies its
 * colour to the window through a small shader program. Init must succeed before Begin accepts a
 * size. Each frame then goes Begin, the world's drawing, End, and End reads the colour texture
 * that Begin bound as the target. The picture lives across frames until the size changes or the
 * object dies.
 */
#include "app/window/scaled_target.h"

#include "app/window/gl.h"
#include "app/window/gl_program.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace app {
namespace {

// One triangle that covers the window; the picture is read with linear filtering.
constexpr const char* kVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  vUv = corner;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";
constexpr const char* kFragment = R"(#version 330 core
uniform sampler2D uPicture;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = texture(uPicture, vUv); }
)";

}  // namespace

// The GL context must still be current here, since the names are deleted through it.
ScaledTarget::~ScaledTarget() {
  Release();
  if (program_) glDeleteProgram(program_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool ScaledTarget::Init(std::string& error) {
  program_ = LinkProgram(kVertex, kFragment, "the scaled world", error);
  if (!program_) return false;
  glGenVertexArrays(1, &vao_);
  return true;
}

// Zeroing the size along with the names makes the next Begin build afresh, and makes a second call
// harmless.
void ScaledTarget::Release() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (colour_) glDeleteTextures(1, &colour_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  framebuffer_ = colour_ = depth_ = 0;
  width_ = height_ = 0;
}

bool ScaledTarget::Begin(int width, int height) {
  if (!program_ || width <= 0 || height <= 0) return false;
  if (width != width_ || height != height_) {
    Release();
    glGenTextures(1, &colour_);
    glBindTexture(GL_TEXTURE_2D, colour_);
    // The world is drawn in the window's own colours (already gamma-corrected by its shaders).
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
      Release();
      return false;
    }
    // Recorded only once the framebuffer is complete: after a failure the size stays 0 x 0, so the
    // next Begin tries again.
    width_ = width;
    height_ = height;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, width_, height_);
  return true;
}

void ScaledTarget::End(int width, int height) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  // The depth test and blending stay off afterwards; only depth writes are turned back on below.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glUseProgram(program_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, colour_);
  glUniform1i(glGetUniformLocation(program_, "uPicture"), 0);
  // The core profile refuses to draw without a vertex array bound, even one with no attributes.
  glBindVertexArray(vao_);
  // Vertices 0, 1 and 2 land at (-1,-1), (3,-1) and (-1,3), past the window's edges, so one
  // triangle covers it.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
}

float ChooseRenderScale(const char* setting, const std::string& renderer) {
  if (setting && *setting) {
    float value = 0.0f;
    const char* end = setting + std::strlen(setting);
    const auto [at, ec] = std::from_chars(setting, end, value);
    // The whole text must be a number: "0.1" gives 0.25 and "2" gives 1, while "0.5x" or "nan"
    // falls through to the renderer's name.
    if (ec == std::errc() && at == end && std::isfinite(value)) return std::clamp(value, 0.25f, 1.0f);
  }
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "SwiftShader"})
    if (renderer.find(software) != std::string::npos) return 0.5f;
  return 1.0f;
}

}  // namespace app
