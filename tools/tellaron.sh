#!/usr/bin/env bash
# Installs what Tellaron needs on Debian 12, builds it, then starts it ("run") or runs all
# tests ("test"). Usage: tools/tellaron.sh run|test|deps|build|check-format
# TELLARON_SANITIZE=ON builds with the address and undefined-behaviour sanitizers;
# TELLARON_UNITY=ON compiles each folder's files together (CI: much less compile time).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${TELLARON_BUILD_DIR:-$ROOT/build}

PACKAGES=(cmake ninja-build g++ pkg-config ccache git
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev
    libsqlite3-dev sqlite3 libzip-dev zip unzip libxlsxwriter-dev qtkeychain-qt6-dev
    clang-format-14 libgtest-dev poppler-utils fonts-dejavu-core qt6-translations-l10n adwaita-icon-theme
    libpq-dev postgresql libsodium-dev openssl mdbtools-dev lld
    xvfb openbox x11-utils xdotool)

# LibreOffice converts the RTF and spreadsheet golden files in the tests; its recommended
# extras are not needed.
PACKAGES_NO_RECOMMENDS=(libreoffice-writer-nogui libreoffice-calc-nogui)

deps() {
    local missing=() bare=()
    for p in "${PACKAGES_NO_RECOMMENDS[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" \
            || bare+=("$p")
    done
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" \
            || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && [ ${#bare[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    [ ${#missing[@]} -eq 0 ] || DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq \
        "${missing[@]}"
    [ ${#bare[@]} -eq 0 ] || DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq \
        --no-install-recommends "${bare[@]}"
}

build() {
    # ccache keys on relative paths, so another clone of the same sources reuses the cache.
    # Precompiled headers need these sloppiness settings, or ccache caches nothing.
    export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=true
    export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    local start=$SECONDS
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${TELLARON_BUILD_TYPE:-Debug}" \
        -DTELLARON_WARNINGS_AS_ERRORS="${TELLARON_WERROR:-OFF}" \
        -DTELLARON_SANITIZE="${TELLARON_SANITIZE:-OFF}" \
        -DTELLARON_UNITY_BUILD="${TELLARON_UNITY:-OFF}" >/dev/null
    local targets=()
    if [ "${TELLARON_SANITIZE:-OFF}" = ON ]; then
        # The sanitized run covers the core test executables; windows are tested in the plain run.
        mapfile -t targets < <(cmake --build "$BUILD" -- -t targets all \
            | grep -oE '^test_[a-z_]+:' | tr -d ':' | grep -vE '_ui$|_autogen' | sort -u)
        targets=(--target "${targets[@]}")
    fi
    cmake --build "$BUILD" -j"${TELLARON_JOBS:-$(nproc)}" "${targets[@]}"
    echo "build time: $((SECONDS - start)) s"
}

# A throw-away PostgreSQL cluster for the server test cases: an unprivileged user's cluster in a
# temporary folder, reached only through a Unix socket there, removed when the script ends.
# Sets the libpq variables the tests read; does nothing when PGHOST is set already.
pg_start() {
    [ -n "${PGHOST:-}" ] && return 0
    local bin
    bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
    if [ -z "$bin" ]; then
        echo "PostgreSQL not installed: server test cases will be skipped"
        return 0
    fi
    PG_DIR=$(mktemp -d /tmp/tellaron-pg.XXXXXX)
    local as=()
    if [ "$(id -u)" -eq 0 ]; then
        chown nobody "$PG_DIR"
        as=(runuser -u nobody --)
    fi
    trap 'pg_stop' EXIT
    "${as[@]}" "$bin/initdb" -D "$PG_DIR/data" -U tellaron -A trust -E UTF8 --locale=C.UTF-8 \
        >"$PG_DIR/initdb.log" 2>&1 || { cat "$PG_DIR/initdb.log"; return 1; }
    "${as[@]}" "$bin/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/server.log" -w \
        -o "-k $PG_DIR -c listen_addresses= -F -c max_connections=200" start >/dev/null \
        || { cat "$PG_DIR/server.log"; return 1; }
    PG_BIN=$bin
    export PGHOST=$PG_DIR PGPORT=5432 PGUSER=tellaron PGDATABASE=postgres
    echo "PostgreSQL test server on $PGHOST"
}

pg_stop() {
    [ -n "${PG_DIR:-}" ] || return 0
    local as=()
    [ "$(id -u)" -eq 0 ] && as=(runuser -u nobody --)
    "${as[@]}" "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$PG_DIR"
}

# Every C++ file of the tree formatted as .clang-format says, by the pinned clang-format.
check_format() {
    local bad
    bad=$(git ls-files '*.cpp' '*.h' | xargs -P"$(nproc)" -n 20 clang-format-14 --dry-run -Werror \
        2>&1 | grep -oP '^[^:]+\.(cpp|h)(?=:[0-9]+:[0-9]+: error)' | sort -u || true)
    if [ -n "$bad" ]; then
        echo "These files are not formatted (run clang-format-14 -i on them):"
        echo "$bad"
        return 1
    fi
    echo "format: all files formatted"
}

case "${1:-}" in
deps) deps ;;
check-format) deps && check_format ;;
build) deps && build ;;
run) deps && build && exec "$BUILD/src/tellaron" "${@:2}" ;;
test)
    deps && build
    pg_start
    # Only read by a sanitized build.
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    start=$SECONDS
    exclude=()
    [ "${TELLARON_SANITIZE:-OFF}" = ON ] && exclude=(-E '_ui$')
    ctest --test-dir "$BUILD" --output-on-failure -j"${TELLARON_JOBS:-$(nproc)}" "${exclude[@]}"
    echo "test time: $((SECONDS - start)) s"
    ;;
pg-shell)
    # A server for running single tests by hand: prints the variables, waits for Enter.
    pg_start && echo "export PGHOST=$PGHOST PGPORT=$PGPORT PGUSER=$PGUSER PGDATABASE=$PGDATABASE" \
        && read -r ;;
*) echo "usage: $0 run|test|deps|build|check-format|pg-shell" >&2; exit 2 ;;
esac
