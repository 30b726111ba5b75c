#pragma once
// Driver commands of the devices and the screen: `key` (a keyboard key or gamepad button held or
// let go), `axis` (an on-screen joystick held at a deflection) and `screenshot` (the last frame
// as a PNG, when the run draws).

namespace sky::app {

class Driver;

void add_window_commands(Driver& driver);

} // namespace sky::app
