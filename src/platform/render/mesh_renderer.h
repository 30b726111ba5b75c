#pragma once
// Draws a generated mesh (see mesh.h for the kinds) with a material at its object's pose.

#include "platform/core/component.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

#include <memory>
#include <vector>

namespace sky {

/// A mesh kind as scene files write it: one of mesh_kinds(), checked when the file is read.
struct MeshKind {
    std::string value = "box";
    bool operator==(const MeshKind&) const = default;
};

template <> struct FieldCodec<MeshKind> {
    static constexpr const char* kind = "a mesh kind (\"box\", \"road\", \"car_body\", ...)";
    static Status check(const Json& v, const CheckContext&);
    static void assign(MeshKind& f, const Json& v, const BindContext&) {
        f.value = v.get<std::string>();
    }
    static Json dump(const MeshKind& k) { return k.value; }
};

class MeshRenderer : public Component {
    SKY_COMPONENT(MeshRenderer)
public:
    MeshKind mesh;
    Vec3 size{1, 1, 1};
    Vec4 params{0, 0, 0, 0};
    MaterialRef material; ///< empty: the library's "Default"
    bool castShadows = true;

    MeshSpec shape() const { return {mesh.value, size, params}; }
    /// The generated mesh for the current kind, size and params, or empty when they cannot make
    /// one (logged once). This renderer holds it while its shape stays the same.
    const std::shared_ptr<const Mesh>& mesh_data();
    /// This renderer's own material: a shared library material is copied on the first call, so
    /// changing it changes this renderer only.
    Material& own_material();

    static const std::vector<MeshRenderer*>& all_active();
    void on_enable() override;
    void on_disable() override;
    static void declare(TypeBuilder<MeshRenderer>& t);

private:
    std::shared_ptr<const Mesh> cached_;
    MeshSpec cached_spec_;
    bool failed_ = false;
    bool owns_material_ = false;
};

} // namespace sky
