#pragma once
// Error codes of the simulated networks' failed loads and shows.

namespace sky::adnet::codes {

inline constexpr int internal_error = 0;
inline constexpr int invalid_request = 1; ///< e.g. an empty unit id
inline constexpr int network_error = 2;   ///< the device is offline
inline constexpr int no_fill = 3;
inline constexpr int not_ready = 4;       ///< shown before it loaded
inline constexpr int ad_reused = 5;       ///< shown a second time
inline constexpr int already_showing = 6; ///< another full-screen ad is up

const char* describe(int code);

} // namespace sky::adnet::codes
