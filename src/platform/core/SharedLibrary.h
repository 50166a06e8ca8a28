#pragma once
// System libraries opened at run time, at their first use, instead of linked: a tool that never
// plays a sound or looks a face up never pays for loading the libraries that would (a library
// linked in is mapped and relocated at every start, used or not).
#include <cstdint>
#include <string>

namespace vx {

// `soname` (e.g. "libopenal.so.1") for the rest of the process: never closed, since the
// libraries opened this way start threads and leave exit handlers. Null when it cannot be
// opened, the loader's reason in `why`.
void* OpenSharedLibrary(const char* soname, std::string* why = nullptr);

// The address of an exported name in an opened library, or null.
void* SharedSymbol(void* library, const char* name);

// The same, typed as the function pointer it is.
template <class Fn>
Fn SharedFunction(void* library, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<std::uintptr_t>(SharedSymbol(library, name)));
}

}  // namespace vx
