#pragma once
// Sound clips: mono 16-bit samples at 44.1 kHz. The game's clips are synthesised from code on
// first use (engine hum, coin, cheers, countdown voices, music loops...) and known by name, so
// scene files name them ("clip": "Coin") and the loader refuses names it does not know.

#include "platform/core/reflect.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sky {

class AudioClip {
public:
    static constexpr int sample_rate = 44100;
    using Generator = std::function<std::vector<int16_t>()>;

    AudioClip(std::string name, Generator make) : name_(std::move(name)), make_(std::move(make)) {}
    const std::string& name() const { return name_; }
    /// The samples, made on the first call (any thread).
    const std::vector<int16_t>& samples() const;
    /// Asked by every playing voice each frame: once the samples are made, a plain read.
    double length_seconds() const { return static_cast<double>(samples().size()) / sample_rate; }

private:
    std::string name_;
    Generator make_;
    mutable std::once_flag once_;
    mutable std::atomic<bool> made_{false}; // set after samples_ is filled, never cleared
    mutable std::vector<int16_t> samples_;
};

using ClipRef = std::shared_ptr<const AudioClip>;

/// The named clips. Filled on the main thread at start-up, read-only afterwards.
class ClipLibrary {
public:
    static ClipLibrary& global();
    ClipRef add(std::string name, AudioClip::Generator make);
    ClipRef find(std::string_view name) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, ClipRef, std::less<>> clips_;
};

/// Adds the game's synthesised clips (once): "EngineHum", "Coin", "StuntCheer", "Crowd", "Win",
/// "Three", "Two", "One", "Go", "Helicopter", "Stealth", "Checkpoint", "Fire", "Firecracker",
/// "LED", "Ending", "Music1" to "Music4", "MenuMusic", "Click", "Boost", "BoostLoop".
void add_builtin_clips();

template <> struct FieldCodec<ClipRef> {
    static constexpr const char* kind = "a sound clip name or null";
    static Status check(const Json& v, const CheckContext&);
    static void assign(ClipRef& f, const Json& v, const BindContext&) {
        f = v.is_string() ? ClipLibrary::global().find(v.get<std::string>()) : nullptr;
    }
    static Json dump(const ClipRef& c) { return c ? Json(c->name()) : Json(nullptr); }
};

} // namespace sky
