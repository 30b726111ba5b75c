#pragma once
// The driver's ads and analytics commands: `events` (the analytics events logged so far) and
// `ads` (the ad service's state, the networks' pending requests and what they have on screen;
// with "profile" and "playerCloses" it also changes how the networks behave, and with "close" it
// clicks the close button of the full-screen ad as the player would).

namespace sky::app {

class Driver;

void add_ads_commands(Driver& driver);

} // namespace sky::app
