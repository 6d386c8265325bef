#!/usr/bin/env bash
# Installs what Tellaron needs on Debian 12, builds it, then starts it ("run") or runs all
# tests ("test"). Usage: tools/tellaron.sh run|test|deps|build
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${TELLARON_BUILD_DIR:-$ROOT/build}

PACKAGES=(cmake ninja-build g++ pkg-config ccache git
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev
    libsqlite3-dev sqlite3 libzip-dev zip unzip libxlsxwriter-dev qtkeychain-qt6-dev
    libgtest-dev poppler-utils fonts-dejavu-core qt6-translations-l10n adwaita-icon-theme)

deps() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" \
            || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq \
        "${missing[@]}"
}

build() {
    # ccache keys on relative paths, so another clone of the same sources reuses the cache.
    # Precompiled headers need these sloppiness settings, or ccache caches nothing.
    export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=true
    export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    local start=$SECONDS
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${TELLARON_BUILD_TYPE:-Debug}" \
        -DTELLARON_WARNINGS_AS_ERRORS="${TELLARON_WERROR:-OFF}" >/dev/null
    cmake --build "$BUILD" -j"${TELLARON_JOBS:-$(nproc)}"
    echo "build time: $((SECONDS - start)) s"
}

case "${1:-}" in
deps) deps ;;
build) deps && build ;;
run) deps && build && exec "$BUILD/src/tellaron" "${@:2}" ;;
test)
    deps && build
    start=$SECONDS
    ctest --test-dir "$BUILD" --output-on-failure -j"${TELLARON_JOBS:-$(nproc)}"
    echo "test time: $((SECONDS - start)) s"
    ;;
*) echo "usage: $0 run|test|deps|build" >&2; exit 2 ;;
esac
