/*
 * Fills a Text component once at start with the formatted best time of a level, looked up by index
 * in the saved progress.
 */
#include "records/best_time_label.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/ui/strings.h"
#include "platform/ui/text.h"
#include "records/best_times.h"

namespace sky::records {

void BestTimeLabel::start() {
    Text* text = game_object().get_component<Text>();
    if (!text) {
        log::warn("{}: no Text to show the best time in", describe());
        return;
    }
    const std::optional<BestTime> best = best_time(level);
    // Whatever text the scene gave the label is overwritten either way, so placeholder wording
    // never stays visible.
    text->text = best ? strings::format("levels.best", format_time(best->time)) : std::string();
}

void BestTimeLabel::declare(TypeBuilder<BestTimeLabel>& t) {
    t.field("level", &BestTimeLabel::level);
}

} // namespace sky::records
