#pragma once
// Small helpers of the level's controllers for what the scene supplies: an entry of a list and
// a component of an object, both of which stop the handler as a missing reference when the scene
// left them out, and the ad service, which may be absent.

#include "ads/ads_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"

#include <string>
#include <vector>

namespace sky::level {

/// Entry `i` of a list of references; an entry the list does not have, or an empty one, is a
/// missing reference.
template <typename T> T& at(const std::vector<Ref<T>>& list, int i, const char* what) {
    if (i < 0 || i >= static_cast<int>(list.size()))
        throw MissingReference(std::string("missing reference: ") + what + " has no entry " +
                               std::to_string(i));
    return *list[i];
}

/// The component C of `obj`; an object without one is a missing reference.
template <typename C> C& component(const GameObject& obj) {
    C* c = obj.get_component<C>();
    if (!c)
        throw MissingReference("missing reference: '" + obj.name() + "' has no " + C::type_name +
                               " component");
    return *c;
}

/// The ad service, or nullptr when the run has none.
inline ads::AdsManager* ad_service() {
    return ads::AdsManager::Instance.get();
}

/// Rectangle banners and the level's interstitials are for devices of more than 1000 MB.
bool big_device();

} // namespace sky::level
