/*
 * Wraps the dlopen family so that failures come back as null, an error text or EINVAL.
 */
#include "platform/os/os.h"

#include <cerrno>
#include <dlfcn.h>

namespace os {

const char* sharedLibrarySuffix() { return ".so"; }

LibHandle openLibrary(const std::string& path, std::string* error) {
  if (path.empty()) {
    // dlopen(null) would give the main program.
    if (error) *error = "empty library name";
    return nullptr;
  }
  ::dlerror();
  void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h && error) {
    const char* msg = ::dlerror();
    *error = msg ? msg : "cannot load library";
  }
  return h;
}

// A null handle is turned away because dlsym may read it as a request to search the whole program.
void* findSymbol(LibHandle lib, const std::string& name) {
  if (!lib) return nullptr;
  return ::dlsym(lib, name.c_str());
}

int closeLibrary(LibHandle lib) {
  if (!lib) return EINVAL;
  return ::dlclose(lib) == 0 ? 0 : EINVAL;
}

}  // namespace os
