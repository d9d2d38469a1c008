/*
 * Compiles two GLSL sources and links them into a program, reporting failure as 0 plus a message.
 * LinkProgram calls Compile per stage and frees whatever was already made when a later step fails,
 * so a caller owns either a whole program or nothing.
 */
#include "app/window/gl_program.h"

#include "app/window/gl.h"

namespace app {
namespace {

unsigned Compile(GLenum type, const char* source, const std::string& what, std::string& error) {
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // Zeroed, so the text is terminated even if the driver writes no log.
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = what + ": a shader did not compile: " + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

unsigned LinkProgram(const char* vertex, const char* fragment, const std::string& what, std::string& error) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, what, error);
  if (!vs) return 0;
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, what, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Attached shaders are only marked for deletion here; they go when the program does.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    error = what + ": the shaders did not link: " + log;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace app
