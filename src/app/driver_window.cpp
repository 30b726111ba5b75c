/*
 * Adds driver commands that feed the input devices and save what the renderer drew. Each callback
 * checks its arguments, passes the change to the current input state, a named joystick or the
 * current renderer, and answers with what took effect. The callbacks capture nothing, so they
 * always act on the devices current at the time of the command. Bad arguments, unknown names and
 * failed screenshots are thrown as DriverError.
 */
#include "app/driver_window.h"

#include "app/driver.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/ui/joystick.h"

namespace sky::app {

void add_window_commands(Driver& driver) {
    using Json = Driver::Json;

    // {"cmd":"key","key":"X","down":true}: held from the next frame on, until "down":false. A key
    // held and let go between two steps still counts as one press in the next frame.
    driver.add_command(
        "key", "holds \"key\" from the next frame on, or lets go with \"down\":false",
        [](const Json& cmd) {
            const std::string name = Driver::text_arg(
                cmd, "key", "a key name such as \"X\", \"Escape\" or \"JoystickButton7\"");
            const auto key = key_from_name(name);
            if (!key)
                throw DriverError("no key named '" + name +
                                  "' (keys are \"A\"..\"Z\", \"Alpha0\"..\"Alpha9\", \"Space\", "
                                  "\"Escape\", \"CapsLock\", "
                                  "\"LeftArrow\", \"JoystickButton0\"..\"JoystickButton19\", ...)");
            const bool down = Driver::bool_arg(cmd, "down", true);
            input().set_key(*key, down);
            // Answers with the name belonging to the key that was found, not with the text that
            // was sent.
            return Json{{"key", key_name(*key)}, {"down", down}};
        });

    // {"cmd":"axis","joystick":"Pitch","x":-1,"y":0}: the joystick is held there (x right, y up);
    // x and y both 0 lets it go.
    driver.add_command(
        "axis", "holds the on-screen \"joystick\" at \"x\", \"y\"; both 0 let it go",
        [](const Json& cmd) {
            const std::string name =
                Driver::text_arg(cmd, "joystick", "the name of an on-screen joystick");
            // A missing axis counts as 0: "x":-1 alone holds the stick at (-1, 0), and a command
            // with neither axis lets it go.
            auto number = [&](const char* key) {
                return cmd.contains(key) ? Driver::float_value(cmd[key], key) : 0.0f;
            };
            const Vec2 v{number("x"), number("y")};
            Joystick* j = Joystick::find(name);
            if (!j) throw DriverError("no active on-screen joystick named '" + name + "'");
            // Only an exact zero on both axes releases; a tiny deflection such as (0.01, 0) is
            // still a hold.
            if (v.x == 0 && v.y == 0)
                j->release();
            else
                j->hold(v);
            // Read back from the joystick after the change, so a script sees the values it ended
            // up with.
            return Json{{"x", j->horizontal}, {"y", j->vertical}, {"held", j->held}};
        });

    // {"cmd":"screenshot","file":F}: the last rendered frame.
    driver.add_command("screenshot", "writes the last rendered frame to \"file\" as a PNG",
                       [](const Json& cmd) {
                           const std::string file = Driver::text_arg(cmd, "file", "a file name");
                           if (file.empty())
                               throw DriverError("\"file\": expected a file name, got \"\"");
                           Renderer& r = render::current();
                           if (Status s = r.screenshot(file); !s.ok())
                               throw DriverError(s.error().message);
                           // The size comes from the renderer and is cut to whole pixels for the
                           // answer.
                           return Json{{"file", file},
                                       {"width", static_cast<int>(r.screen_size().x)},
                                       {"height", static_cast<int>(r.screen_size().y)}};
                       });
}

} // namespace sky::app
