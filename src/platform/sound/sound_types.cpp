/*
 * Loads the built-in clips into the library and registers the audio source type.
 */
#include "platform/sound/sound_types.h"

#include "platform/core/reflect.h"
#include "platform/sound/audio_source.h"

namespace sky {
void register_sound_types() {
    add_builtin_clips();
    type_of<AudioSource>();
}
} // namespace sky
