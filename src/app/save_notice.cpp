/*
 * Polls the preferences store each frame until it reports a save problem, then shows that problem
 * once and counts the strip down on the unscaled clock. `create` puts the component on a root
 * object and the strip on a child canvas, so switching the canvas off leaves the component's own
 * object active and still polling.
 */
#include "app/save_notice.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/prefs/store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect.h"
#include "platform/ui/strings.h"
#include "platform/ui/text.h"

namespace sky::app {

void SaveNotice::declare(TypeBuilder<SaveNotice>& t) {
    t.field("panel", &SaveNotice::panel)
        .field("label", &SaveNotice::label)
        .field("showSeconds", &SaveNotice::showSeconds)
        .field("shown", &SaveNotice::shown)
        .field("message", &SaveNotice::message);
}

void SaveNotice::update() {
    // `shown` latches and is not cleared here, so a second or changed problem does not bring the
    // strip back.
    if (!shown) {
        const std::string problem = prefs::current().save_problem();
        if (problem.empty()) return;
        shown = true;
        message = strings::format("notice.save_problem", problem);
        if (Text* t = label.get()) t->text = message;
        if (GameObject* p = panel.get()) p->set_active(true);
        // The frame that shows the strip takes nothing off the countdown: with 8 seconds and
        // frames of 0.5, it hides on the 16th frame after this one.
        left_ = showSeconds;
        return;
    }
    GameObject* p = panel.get();
    // Once the panel is off, by the countdown or from elsewhere, the timer stands still.
    if (!p || !p->active_self()) return;
    left_ -= engine().clock().unscaled_delta;
    if (left_ <= 0) p->set_active(false);
}

SaveNotice& SaveNotice::create(Engine& engine) {
    GameObject& root = engine.create_object("SaveNotice");
    engine.dont_destroy_on_load(root);
    SaveNotice& notice = root.add_component<SaveNotice>();

    GameObject& canvas = engine.create_object("Canvas", &root);
    canvas.add_component<Canvas>().sortOrder = 1000; // over the game's canvases
    GameObject& strip = engine.create_object("Panel", &canvas);
    auto& rect = strip.add_component<UiRect>();
    rect.anchorMin = {0.1f, 1};
    rect.anchorMax = {0.9f, 1};
    rect.pivot = {0.5f, 1};
    rect.size = {0, 72};
    strip.transform().local_position = {0, -16, 0};
    auto& back = strip.add_component<ui::Image>();
    back.color = {0.55f, 0.09f, 0.07f, 0.92f};
    back.raycastTarget = false; // the buttons under it keep working
    GameObject& text = engine.create_object("Message", &strip);
    Text& label = text.add_component<Text>();
    label.fontSize = 22;
    label.color = {1, 1, 1, 1};

    notice.panel = &canvas;
    notice.label = &label;
    canvas.set_active(false);
    return notice;
}

void register_save_notice_types() {
    type_of<SaveNotice>();
}

} // namespace sky::app
