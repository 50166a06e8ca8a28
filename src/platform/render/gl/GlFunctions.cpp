/*
 * Defines the listed GL function pointers, null at first, and fills them through the caller's
 * loader. Loading stops at the first name not found, leaving later pointers as they were; the
 * loaded flag is set only after the whole list succeeds.
 */
#include "platform/render/gl/GlFunctions.h"

namespace vx::gl {

#define VX_GL_DEFINE(type, name) type name = nullptr;
VX_GL_FUNCTIONS(VX_GL_DEFINE)
#undef VX_GL_DEFINE

namespace {
bool gLoaded = false;
}

bool Load(ProcLoader loader, const char** missing) {
  gLoaded = false;
  if (loader == nullptr) return false;
#define VX_GL_LOAD(type, name)                                  \
  name = reinterpret_cast<type>(loader("gl" #name));            \
  if (name == nullptr) {                                        \
    if (missing) *missing = "gl" #name;                         \
    return false;                                               \
  }
  VX_GL_FUNCTIONS(VX_GL_LOAD)
#undef VX_GL_LOAD
  gLoaded = true;
  return true;
}

bool Loaded() { return gLoaded; }

}  // namespace vx::gl
