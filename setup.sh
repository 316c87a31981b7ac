#!/usr/bin/env bash
# One-step set-up on a Debian 12 machine.
#   ./setup.sh run    install the packages, build, assemble build/program/, start the reference
#                     review service in the background and the program (the service stops with it)
#   ./setup.sh test   install the packages, build and run the whole test suite (CTest)
#   ./setup.sh sanitize  build the platform, data and documents tests with clang under
#                     AddressSanitizer and UndefinedBehaviorSanitizer and run them
#   ./setup.sh fuzz   build the fuzz targets with clang and sanitizers and run each briefly
# All can be run again at any time; they only do what is missing. QX_WERROR=1 makes
# every compiler warning an error (CI sets it).
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-}
build=${BUILD_DIR:-build}
jobs=$(nproc 2>/dev/null || echo 2)

install_packages() {
    mapfile -t wanted < <(grep -v '^\s*#' tools/debian-packages.txt | grep -v '^\s*$')
    local missing=()
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

werror=-DCMAKE_COMPILE_WARNING_AS_ERROR=${QX_WERROR:-OFF}

configure_and_build() {
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$werror" "$@"
    cmake --build "$build" -j "$jobs"
}

# The sanitizer tests and the fuzz targets share one clang build with AddressSanitizer
# and UndefinedBehaviorSanitizer (and the fuzzers' coverage hooks, which cost the tests
# a little time but let both runs use the same libraries).
sanitized=${FUZZ_BUILD_DIR:-build-fuzz}
configure_sanitized() {
    CC=clang CXX=clang++ cmake -S . -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$werror" \
        -DQX_FUZZ=ON -DQX_SANITIZE=ON -DQX_BUILD_TESTS=ON -DQX_BUILD_BENCH=OFF
}
lsan_options="suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0"

# The reference review service for the demo: its records in build/review-service,
# listening on a free loopback port, the program folder's WSURL pointed at it. It goes
# when this script does.
review_pid=
start_review_service() {
    local program="$build/program" state="$build/review-service"
    mkdir -p "$state"
    [ -f "$state/review.db" ] ||
        "$program/review-server" init --db "$state/review.db" --seed tools/review-server/demo/seed.txt
    "$program/review-server" serve --db "$state/review.db" --port 0 --parent-pid $$ \
        --point-ini "$program/ReportData.Ini" > "$state/service.log" 2>&1 &
    review_pid=$!
    trap 'kill "$review_pid" 2>/dev/null || true' EXIT
    for _ in $(seq 1 100); do
        grep -q '^listening ' "$state/service.log" 2>/dev/null && break
        kill -0 "$review_pid" 2>/dev/null || { cat "$state/service.log" >&2; echo "The review service did not start." >&2; exit 1; }
        sleep 0.1
    done
    echo "Review service: $(sed -n 's/^listening //p' "$state/service.log") (demo filers: demo, 330100001, 330106001; password demo1234)"
}

case "$mode" in
run)
    install_packages
    configure_and_build
    start_review_service
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "There is no display (DISPLAY is not set): starting the program on a virtual display with xvfb-run."
        echo "Nothing will be visible; run this from a desktop session to use the program."
        xvfb-run -a "$build/program/ReportData"
    else
        "$build/program/ReportData"
    fi
    ;;
test)
    install_packages
    configure_and_build
    cd "$build"
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs"
    ;;
sanitize)
    install_packages
    configure_sanitized
    # Only what these tests need: the data layer and its parsers, the platform's
    # streams and formats, the documents' pages, files and images.
    cmake --build "$sanitized" -j "$jobs" --target tests_platform tests_data tests_documents
    cd "$sanitized"
    # Full stacks for every allocation: Qt's libraries keep no frame pointers, and only
    # the whole stack names the Qt class whose own leak fuzz/lsan.supp forgives.
    QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=fast_unwind_on_malloc=0 LSAN_OPTIONS="$lsan_options" \
        UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs" -L '^(platform|data|documents)$'
    ;;
fuzz)
    install_packages
    seconds=${FUZZ_SECONDS:-60}
    fb=$sanitized
    configure_sanitized
    cmake --build "$fb" -j "$jobs" --target fuzz_all
    failed=()
    for target in "$fb"/fuzz/fuzz_*; do
        [ -f "$target" ] && [ -x "$target" ] || continue
        name=$(basename "$target")
        corpus="$fb/corpus/$name"
        mkdir -p "$corpus"
        [ -d "fuzz/corpus/$name" ] && cp -rn "fuzz/corpus/$name/." "$corpus/" 2>/dev/null || true
        echo "== $name: ${seconds}s"
        QT_QPA_PLATFORM=offscreen LSAN_OPTIONS="$lsan_options" "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=1 "$corpus" || failed+=("$name")
    done
    if [ ${#failed[@]} -gt 0 ]; then
        echo "Fuzz targets that found a fault: ${failed[*]}" >&2
        exit 1
    fi
    ;;
*)
    echo "usage: $0 run|test|sanitize|fuzz" >&2
    exit 2
    ;;
esac
