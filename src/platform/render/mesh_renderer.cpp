/*
 * Keeps a renderer's generated mesh in step with its kind, size and params. Enabling lists the
 * renderer and builds its mesh; later calls to mesh_data compare the current shape with the cached
 * one and go to shared_mesh only when it differs.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/core/log.h"
#include "platform/render/active_list.h"

#include <algorithm>

namespace sky {

using Renderers = detail::ActiveList<MeshRenderer>;

Status FieldCodec<MeshKind>::check(const Json& v, const CheckContext&) {
    // Tested first, so that the string reads below only ever meet a string.
    if (!v.is_string()) return Error{"expected a mesh kind, got " + detail::json_kind(v)};
    const auto& kinds = mesh_kinds();
    if (std::find(kinds.begin(), kinds.end(), v.get<std::string>()) != kinds.end()) return {};
    std::string known;
    for (auto& k : kinds)
        known += (known.empty() ? "" : ", ") + k;
    return Error{"unknown mesh kind '" + v.get<std::string>() + "' (known: " + known + ")"};
}

const std::vector<MeshRenderer*>& MeshRenderer::all_active() {
    return Renderers::list();
}
void MeshRenderer::on_enable() {
    Renderers::add(this);
    // Build the shape now, so that one that makes no mesh is reported when the scene loads, in
    // runs that draw nothing too.
    (void)mesh_data();
}
void MeshRenderer::on_disable() {
    Renderers::remove(this);
}

const std::shared_ptr<const Mesh>& MeshRenderer::mesh_data() {
    const MeshSpec s = shape();
    // A failure counts as an answer too, so a bad shape is warned about once and not on each call.
    // The flags matter at the start: a default box equals the fresh cached_spec_, yet nothing has
    // been built.
    if (s == cached_spec_ && (cached_ || failed_)) return cached_;
    cached_spec_ = s;
    auto m = shared_mesh(s);
    failed_ = !m;
    if (failed_) {
        cached_.reset();
        log::warn("{}: draws nothing: {}", describe(), m.error().message);
    } else {
        cached_ = std::move(m).value();
    }
    return cached_;
}

Material& MeshRenderer::own_material() {
    // With no material set, the copy is made from "Default", so the library's own entry stays
    // unchanged.
    if (!material)
        material = std::make_shared<Material>(*MaterialLibrary::global().find("Default"));
    else if (!owns_material_)
        material = std::make_shared<Material>(*material);
    owns_material_ = true;
    return *material;
}

void MeshRenderer::declare(TypeBuilder<MeshRenderer>& t) {
    t.field("mesh", &MeshRenderer::mesh)
        .field("size", &MeshRenderer::size)
        .field("params", &MeshRenderer::params)
        .field("material", &MeshRenderer::material)
        .field("castShadows", &MeshRenderer::castShadows);
}

} // namespace sky
