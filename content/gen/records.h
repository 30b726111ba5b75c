#pragma once
// Best times and ghosts in the gameplay scene: the completion panel's best-time label, the
// recorder of the run and the ghost car.
//
//   panel.child(records::best_time_label());                    // under the completion panel
//   records::add_to_gameplay(scene, "UI/LevelCompletePanel/BestTime");

#include "builder/scene_builder.h"

namespace sky::content::records {

/// The completion panel's label for a new best (and by how much) or the best to beat: a line of
/// gold text, 600 x 40 units, `y` units above the middle of its parent.
ObjectBuilder best_time_label(float y = -60, const std::string& name = "BestTime");

/// Adds the roots "Records" (the recorder, which writes into the label at `best_time_label`) and
/// "Ghost" (the ghost car: no collider, no body, a see-through material that casts no shadow).
void add_to_gameplay(SceneBuilder& scene, const Path& best_time_label);

} // namespace sky::content::records
