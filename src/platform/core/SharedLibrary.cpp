#include "platform/core/SharedLibrary.h"

#include <dlfcn.h>

namespace vx {

void* OpenSharedLibrary(const char* soname, std::string* why) {
  // Opening one already loaded only counts it again, so asking twice costs nothing.
  void* library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!library && why) {
    const char* error = ::dlerror();
    *why = error ? error : std::string(soname) + " cannot be opened";
  }
  return library;
}

void* SharedSymbol(void* library, const char* name) { return library ? ::dlsym(library, name) : nullptr; }

}  // namespace vx
