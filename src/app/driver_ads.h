#pragma once
// The driver's ads and analytics commands: `events` (the analytics events logged so far) and
// `ads` (the ad service's state, the networks' pending requests and what they have on screen;
// with "profile" it also changes how the networks behave).

namespace sky::app {

class Driver;

void add_ads_commands(Driver& driver);

} // namespace sky::app
