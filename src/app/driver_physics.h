#pragma once
// The driver's commands for bodies and driving: `button` (hold or let go of an on-screen driving
// button), `body` (a body's pose, velocity and state), `bodies` (a hash of every body's pose),
// `gravity` (read or set the world's gravity) and `raycast`; and "velocity" in the `pose` answer
// of an object with a body.

namespace sky::app {

class Driver;

void add_physics_commands(Driver& driver);

} // namespace sky::app
