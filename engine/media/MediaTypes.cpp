#include "engine/media/MediaTypes.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/media/AudioSource.h"

namespace engine {

void RegisterMediaTypes(ComponentRegistry& r) {
  r.Register<AudioSource>().Field("loop", &AudioSource::set_loop).Field("volume", &AudioSource::set_volume);
}

}  // namespace engine
