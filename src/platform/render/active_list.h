#pragma once
// The components of one type that are active and enabled, in the order they were enabled. Each
// type adds itself in on_enable and leaves in on_disable (which also runs before destruction),
// so the renderer never walks the scene.

#include <algorithm>
#include <vector>

namespace sky::detail {

template <typename T> struct ActiveList {
    static std::vector<T*>& list() {
        static std::vector<T*> v;
        return v;
    }
    static void add(T* p) {
        auto& l = list();
        if (std::find(l.begin(), l.end(), p) == l.end()) l.push_back(p);
    }
    static void remove(T* p) { std::erase(list(), p); }
};

} // namespace sky::detail
