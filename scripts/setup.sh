#!/usr/bin/env bash
# Shared set-up for scripts/play, scripts/test and .ci/run: installs the Debian packages listed in
# scripts/packages.txt that are missing, then configures and builds into a build folder.
# Source it; do not run it.

SKYWAY_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

skyway_missing_packages() {
    local pkg missing=()
    while read -r pkg; do
        pkg="${pkg%%#*}"
        pkg="$(echo "$pkg" | tr -d '[:space:]')"
        [ -z "$pkg" ] && continue
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done < "$SKYWAY_ROOT/scripts/packages.txt"
    echo "${missing[@]}"
}

skyway_install_packages() {
    local missing
    missing="$(skyway_missing_packages)"
    [ -z "$missing" ] && return 0
    echo "Installing missing packages: $missing"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo="sudo"
        else
            echo "error: these Debian packages are missing and I can't install them without root or sudo:" >&2
            echo "  $missing" >&2
            echo "Install them (apt-get install $missing) and run this again." >&2
            return 1
        fi
    fi
    if ! command -v apt-get >/dev/null 2>&1; then
        echo "error: apt-get not found; install these packages by hand: $missing" >&2
        return 1
    fi
    # shellcheck disable=SC2086
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing ||
        { echo "error: apt-get could not install: $missing" >&2; return 1; }
}

# skyway_build DIR [cmake args...]: configure and build DIR (only $SKYWAY_TARGET when set).
skyway_build() {
    local dir="$1"; shift
    cmake -S "$SKYWAY_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE="${SKYWAY_BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null || return 1
    if [ -n "${SKYWAY_TARGET:-}" ]; then
        # shellcheck disable=SC2086 # a list of targets
        cmake --build "$dir" -j"$(nproc)" --target $SKYWAY_TARGET
    else
        cmake --build "$dir" -j"$(nproc)"
    fi
}
