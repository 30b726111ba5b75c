#pragma once
// Hooks: the places where the game hangs its own behaviour on a runtime package (the driving
// buttons' press and release, the follow camera's adjustments). A hook list holds registrations;
// each one lasts as long as the HookHandle that add() returns, so a registrant keeps the handle
// as a member and its hooks end with it: a destroyed component, an unloaded scene leaves none
// behind.
//
//   struct Hooks { std::function<void(Button&)> press; };    // the package's side
//   static HookList<Hooks>& hooks();
//
//   HookHandle press_;                                         // a member of the registrant
//   press_ = Button::hooks().add({[this](Button& b) { ... }});
//
// Several registrants may hook in at once; they are called in the order they registered. A
// registration added while the list is walked is first called on the next walk; one removed
// while it is walked (its registrant destroyed by an earlier hook) is not called again, and what
// it holds stays alive until the walk is over. Main thread only.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace sky {

namespace detail {
/// What a handle sees of its list: enough to take its registration out.
class HookOwner {
public:
    virtual ~HookOwner() = default;
    virtual void remove(uint64_t id) = 0;
    virtual bool contains(uint64_t id) const = 0;
};
} // namespace detail

/// One registration in a hook list, ended when the handle is destroyed, reset or assigned over.
/// Move-only. A handle may outlive its list; it then holds nothing.
class [[nodiscard]] HookHandle {
public:
    HookHandle() = default;
    HookHandle(HookHandle&& o) noexcept : list_(std::move(o.list_)), id_(std::exchange(o.id_, 0)) {}
    HookHandle& operator=(HookHandle&& o) noexcept {
        if (this != &o) {
            reset();
            list_ = std::move(o.list_);
            id_ = std::exchange(o.id_, 0);
        }
        return *this;
    }
    HookHandle(const HookHandle&) = delete;
    HookHandle& operator=(const HookHandle&) = delete;
    ~HookHandle() { reset(); }

    /// Takes the registration out of its list now.
    void reset() {
        if (auto l = list_.lock()) l->remove(id_);
        list_.reset();
        id_ = 0;
    }
    /// Whether the registration is still in its list.
    bool active() const {
        auto l = list_.lock();
        return l && l->contains(id_);
    }

private:
    template <typename T> friend class HookList;
    HookHandle(std::weak_ptr<detail::HookOwner> list, uint64_t id)
        : list_(std::move(list)), id_(id) {}
    std::weak_ptr<detail::HookOwner> list_;
    uint64_t id_ = 0;
};

/// The registrations of one extension point. T is what a registrant hands in: a callable, or a
/// struct of them (any of which may be empty).
template <typename T> class HookList {
public:
    HookList() : core_(std::make_shared<Core>()) {}
    HookList(const HookList&) = delete;
    HookList& operator=(const HookList&) = delete;

    /// Registers `hooks` after every earlier registration, for as long as the handle lives.
    HookHandle add(T hooks) {
        auto e = std::make_unique<Entry>();
        e->id = ++core_->next_id;
        e->value = std::move(hooks);
        const uint64_t id = e->id;
        core_->entries.push_back(std::move(e));
        return HookHandle(core_, id);
    }

    /// Calls `visit(const T&)` for each live registration, in registration order.
    template <typename Visit> void each(Visit&& visit) {
        Core& c = *core_;
        const std::shared_ptr<Core> keep = core_; // the list's state outlives this walk
        const size_t n = c.entries.size();        // what is added now waits for the next walk
        ++c.walking;
        struct Done {
            Core& c;
            ~Done() {
                if (--c.walking == 0) c.sweep();
            }
        } done{c};
        for (size_t i = 0; i < n; ++i) {
            Entry& e = *c.entries[i]; // entries are only freed by sweep(), outside any walk
            if (e.live) visit(std::as_const(e.value));
        }
    }

    /// Live registrations.
    size_t size() const {
        size_t n = 0;
        for (const auto& e : core_->entries)
            n += e->live ? 1 : 0;
        return n;
    }
    bool empty() const { return size() == 0; }

private:
    struct Entry {
        uint64_t id = 0;
        T value{};
        bool live = true;
    };
    struct Core final : detail::HookOwner {
        std::vector<std::unique_ptr<Entry>> entries;
        uint64_t next_id = 0;
        int walking = 0;

        void remove(uint64_t id) override {
            for (auto& e : entries)
                if (e->id == id) e->live = false;
            if (walking == 0) sweep();
        }
        bool contains(uint64_t id) const override {
            for (const auto& e : entries)
                if (e->id == id) return e->live;
            return false;
        }
        void sweep() {
            std::vector<std::unique_ptr<Entry>> dead;
            for (auto it = entries.begin(); it != entries.end();) {
                if ((*it)->live) {
                    ++it;
                } else {
                    dead.push_back(std::move(*it));
                    it = entries.erase(it);
                }
            }
            // `dead` goes last: what a hook held may end further registrations of this list.
        }
    };
    std::shared_ptr<Core> core_;
};

} // namespace sky
