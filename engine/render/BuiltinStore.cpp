#include "engine/render/BuiltinStore.h"

namespace engine {

ObjectStore& BuiltinStore() {
  // Never destroyed: static objects elsewhere may still hold handles at exit.
  static ObjectStore* store = new ObjectStore();
  return *store;
}

}  // namespace engine
