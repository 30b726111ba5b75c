#include "platform/device/device.h"

#include <cstddef>

namespace sky::device {
namespace {

// Longer than any link the game has; a cap keeps a garbled one from reaching the opener.
constexpr std::size_t kMaxUrl = 4096;

bool is_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_hex(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// A host name: dot-separated labels of letters, digits and inner hyphens (one trailing dot
// allowed, as in "example.com.").
bool is_host_name(std::string_view host) {
    if (!host.empty() && host.back() == '.') host.remove_suffix(1);
    if (host.empty()) return false;
    std::size_t label = 0;
    for (std::size_t i = 0; i <= host.size(); ++i) {
        if (i == host.size() || host[i] == '.') {
            if (label == 0 || host[i - 1] == '-') return false;
            label = 0;
            continue;
        }
        const char c = host[i];
        if (!is_alpha(c) && !is_digit(c) && c != '-') return false;
        if (label == 0 && c == '-') return false;
        ++label;
    }
    return true;
}

// "[...]" holding an IPv6 address: hex digits, colons and dots (for an embedded IPv4 tail).
bool is_ip_literal(std::string_view host) {
    if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
    bool colon = false;
    for (char c : host.substr(1, host.size() - 2)) {
        if (c == ':') {
            colon = true;
        } else if (!is_hex(c) && c != '.') {
            return false;
        }
    }
    return colon;
}

bool is_port(std::string_view port) {
    if (port.empty() || port.size() > 5) return false;
    unsigned value = 0;
    for (char c : port) {
        if (!is_digit(c)) return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value <= 65535;
}

// Path, query and fragment: the characters a URL may carry as they are, plus %HH escapes and
// one '#' that starts the fragment.
bool is_tail(std::string_view tail) {
    // unreserved marks, sub-delims, and the path and query separators
    constexpr std::string_view kPlain = "-._~!$&'()*+,;=:@/?";
    bool in_fragment = false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const char c = tail[i];
        if (is_alpha(c) || is_digit(c) || kPlain.find(c) != std::string_view::npos) continue;
        if (c == '%') {
            if (i + 2 >= tail.size() || !is_hex(tail[i + 1]) || !is_hex(tail[i + 2])) return false;
            i += 2;
        } else if (c == '#' && !in_fragment) {
            in_fragment = true;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

bool is_openable_url(std::string_view url) {
    if (url.empty() || url.size() > kMaxUrl) return false;
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f) return false; // controls, space, DEL and anything not ASCII
    }
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view scheme = url.substr(0, colon);
    if (!iequals(scheme, "http") && !iequals(scheme, "https")) return false;

    std::string_view rest = url.substr(colon + 1);
    if (!rest.starts_with("//")) return false;
    rest.remove_prefix(2);
    const std::size_t tail_at = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, tail_at);
    const std::string_view tail =
        tail_at == std::string_view::npos ? std::string_view() : rest.substr(tail_at);

    // A "user@" part is refused by the host check: the game links to its own pages, and in a
    // link a user part only serves to disguise the real host.
    std::string_view host = authority;
    std::string_view port;
    const std::size_t port_at = authority.rfind(':');
    const std::size_t bracket = authority.rfind(']');
    if (port_at != std::string_view::npos &&
        (bracket == std::string_view::npos || port_at > bracket)) {
        host = authority.substr(0, port_at);
        port = authority.substr(port_at + 1);
        if (!is_port(port)) return false;
    }
    if (!is_host_name(host) && !is_ip_literal(host)) return false;
    return is_tail(tail);
}

} // namespace sky::device
