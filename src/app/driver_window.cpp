#include "app/driver_window.h"

#include "app/driver.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/ui/joystick.h"

#include <cmath>

namespace sky::app {

void add_window_commands(Driver& driver) {
    using Json = Driver::Json;

    // {"cmd":"key","key":"X","down":true}: held from the next frame on, until "down":false. A key
    // held and let go between two steps still counts as one press in the next frame.
    driver.add_command("key", [](const Json& cmd) {
        const Json& k = Driver::arg(cmd, "key");
        if (!k.is_string())
            throw DriverError(
                "\"key\" must be a key name such as \"X\", \"Escape\" or \"JoystickButton7\"");
        const auto key = key_from_name(k.get<std::string>());
        if (!key)
            throw DriverError("no key named '" + k.get<std::string>() +
                              "' (keys are \"A\"..\"Z\", \"Alpha0\"..\"Alpha9\", \"Space\", "
                              "\"Escape\", \"CapsLock\", "
                              "\"LeftArrow\", \"JoystickButton0\"..\"JoystickButton19\", ...)");
        bool down = true;
        if (cmd.contains("down")) {
            if (!cmd["down"].is_boolean()) throw DriverError("\"down\" must be true or false");
            down = cmd["down"].get<bool>();
        }
        input().set_key(*key, down);
        return Json{{"key", key_name(*key)}, {"down", down}};
    });

    // {"cmd":"axis","joystick":"Pitch","x":-1,"y":0}: the joystick is held there (x right, y up);
    // x and y both 0 lets it go.
    driver.add_command("axis", [](const Json& cmd) {
        const Json& n = Driver::arg(cmd, "joystick");
        if (!n.is_string())
            throw DriverError("\"joystick\" must be the name of an on-screen joystick");
        auto number = [&](const char* key) {
            if (!cmd.contains(key)) return 0.0f;
            const Json& v = cmd[key];
            if (!v.is_number() || !std::isfinite(v.get<double>()))
                throw DriverError(std::string("\"") + key + "\" must be a number");
            return v.get<float>();
        };
        const Vec2 v{number("x"), number("y")};
        Joystick* j = Joystick::find(n.get<std::string>());
        if (!j)
            throw DriverError("no active on-screen joystick named '" + n.get<std::string>() + "'");
        if (v.x == 0 && v.y == 0)
            j->release();
        else
            j->hold(v);
        return Json{{"x", j->horizontal}, {"y", j->vertical}, {"held", j->held}};
    });

    // {"cmd":"screenshot","file":F}: the last rendered frame.
    driver.add_command("screenshot", [](const Json& cmd) {
        const Json& f = Driver::arg(cmd, "file");
        if (!f.is_string() || f.get<std::string>().empty())
            throw DriverError("\"file\" must be a file name");
        Renderer& r = render::current();
        if (Status s = r.screenshot(f.get<std::string>()); !s.ok())
            throw DriverError(s.error().message);
        return Json{{"file", f.get<std::string>()},
                    {"width", static_cast<int>(r.screen_size().x)},
                    {"height", static_cast<int>(r.screen_size().y)}};
    });
}

} // namespace sky::app
