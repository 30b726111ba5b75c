#include "platform/render/mesh_renderer.h"

#include "platform/core/log.h"
#include "platform/render/active_list.h"

#include <algorithm>

namespace sky {

using Renderers = detail::ActiveList<MeshRenderer>;

Status FieldCodec<MeshKind>::check(const Json& v, const CheckContext&) {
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
}
void MeshRenderer::on_disable() {
    Renderers::remove(this);
}

const Mesh* MeshRenderer::mesh_data() {
    const MeshSpec s = shape();
    if (cached_ && s == cached_spec_) return cached_.get();
    if (failed_ && s == cached_spec_) return nullptr;
    cached_spec_ = s;
    cached_ = shared_mesh(s);
    failed_ = !cached_;
    if (failed_) {
        auto r = generate_mesh(s);
        log::warn("{}: draws nothing: {}", describe(), r ? "?" : r.error().message);
    }
    return cached_.get();
}

Material& MeshRenderer::own_material() {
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
