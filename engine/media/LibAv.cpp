/*
 * Loads the audio/video libraries at run time and fills a table of function pointers. Get runs
 * Resolve once on the names from Sonames and from then on hands out the same table, or null with
 * the stored reason.
 */
#include "engine/media/LibAv.h"

#include <dlfcn.h>

namespace engine::libav {

const std::vector<std::string>& Sonames() {
  static const std::vector<std::string> names{
      "libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR),
      "libswscale.so." + std::to_string(LIBSWSCALE_VERSION_MAJOR),
      "libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR),
      "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR),
  };
  return names;
}

bool Resolve(const std::vector<std::string>& sonames, Api* api, std::string* error) {
  std::vector<void*> handles;
  for (const std::string& soname : sonames) {
    // RTLD_NOW makes a library with unresolved symbols fail here rather than in the middle of a
    // later call; RTLD_LOCAL keeps its symbols out of the lookups of libraries loaded afterwards.
    void* handle = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      *error = "video needs " + soname + ", which cannot be loaded (" + (why ? why : "unknown reason") +
               "); install the system's " + soname.substr(0, soname.find('.')) + " package";
      return false;
    }
    handles.push_back(handle);
  }
  // Handles stay open for the life of the process: decoders may run until exit.
  Api loaded;
  // The macro below expands to one lookup per listed function. After the first miss ok skips the
  // rest, so error names that first function, and *api is written only when every pointer was
  // found.
  bool ok = true;
#define ENGINE_LIBAV_RESOLVE(lib, name)                                                        \
  if (ok) {                                                                                    \
    void* sym = dlsym(handles.at(lib), #name);                                                 \
    if (!sym) {                                                                                \
      *error = "video needs " #name " from " + sonames.at(lib) + ", which does not export it"; \
      ok = false;                                                                              \
    } else {                                                                                   \
      loaded.name = reinterpret_cast<decltype(loaded.name)>(sym);                              \
    }                                                                                          \
  }
  ENGINE_LIBAV_FUNCTIONS(ENGINE_LIBAV_RESOLVE)
#undef ENGINE_LIBAV_RESOLVE
  if (ok) *api = loaded;
  return ok;
}

const Api* Get(std::string* error) {
  struct Loaded {
    Api api;
    std::string error;
    bool ok = false;
  };
  // A failed load is kept too: later calls return the same error without trying again.
  static const Loaded loaded = [] {
    Loaded l;
    l.ok = Resolve(Sonames(), &l.api, &l.error);
    return l;
  }();
  if (!loaded.ok) {
    if (error) *error = loaded.error;
    return nullptr;
  }
  return &loaded.api;
}

}  // namespace engine::libav
