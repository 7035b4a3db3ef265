#!/usr/bin/env bash
# Installs what is missing, builds (normal and sanitizer builds) and runs the
# whole test suite, display and sound tests included (Xvfb and a captured
# ALSA device are started here). Exits non-zero on any failure.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
JOBS="$(nproc)"

bash scripts/install-deps.sh

# ---- a private X display for the window tests ---------------------------------
export LIBGL_ALWAYS_SOFTWARE=1
# No shader cache on the disk: its writer thread, still busy when a test ends,
# made LeakSanitizer's check at exit crash now and then (and the tests should
# not depend on what an earlier run left in ~/.cache).
export MESA_SHADER_CACHE_DISABLE=true
XVFB_PID=""
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 91 120); do
    if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then
      Xvfb ":${n}" -screen 0 1600x1000x24 -nolisten tcp -noreset >/tmp/tavrix-xvfb-${n}.log 2>&1 &
      XVFB_PID=$!
      export DISPLAY=":${n}"
      break
    fi
  done
  for _ in $(seq 1 50); do
    [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ] && break
    sleep 0.1
  done
fi

# ---- a sound device that writes what is played to a file ------------------------
SOUND_DIR="$(mktemp -d)"
cat >"$SOUND_DIR/asound.conf" <<ALSA
pcm.!default { type file slave.pcm { type null } file "$SOUND_DIR/played.raw" format "raw" }
ALSA
export ALSA_CONFIG_PATH="$SOUND_DIR/asound.conf"
export TAVRIX_SOUND_CAPTURE="$SOUND_DIR/played.raw"

cleanup() {
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  rm -rf "$SOUND_DIR"
}
trap cleanup EXIT

# ---- normal build and the whole suite ---------------------------------------------
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$JOBS"
(cd build && ctest --output-on-failure -j "$JOBS" --timeout 300)

# ---- sanitizer build: the same suite under AddressSanitizer, LeakSanitizer and UBSan ----
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTAVRIX_SANITIZE=ON -DTAVRIX_BENCH=OFF >/dev/null
cmake --build build-asan -j "$JOBS"
# Leaks are checked; scripts/lsan.supp names the system libraries that keep
# memory to the end of the process, and nothing else.
# intercept_tls_get_addr=0: LeakSanitizer does not walk the thread-local
# blocks of libraries opened at run time. With it, its check at exit read a
# block of Mesa's driver whose bounds glibc had not set (seen as "DTLS 15 at
# 0x000000000f3d-0x00180000203f") and crashed ("Tracer caught signal 11",
# "LeakSanitizer has encountered a fatal error") after a window test had
# passed. Our code opens no library at run time, so nothing of ours is hidden:
# memory held only from such a block would be named, not missed.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Software GL draws on one thread here: LeakSanitizer stops every thread of
# the process for its check at exit, and its tracer was seen to crash
# (signal 11, "LeakSanitizer has encountered a fatal error") now and then
# while stopping Mesa's rasterizer threads, failing a test that had passed.
(cd build-asan && LP_NUM_THREADS=0 ctest --output-on-failure -j "$JOBS" --timeout 600)

# ---- thread sanitizer: the sound and playback tests --------------------------------
# Only the two test programs (and the tools they run) are built. Reports go to
# files (a test may capture its standard error) and are shown on a failure.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIX_TSAN=ON -DTAVRIX_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$JOBS" --target test_sound test_audio
TSAN_LOGS="$SOUND_DIR/tsan"
mkdir -p "$TSAN_LOGS"
if ! (cd build-tsan &&
      TSAN_OPTIONS="halt_on_error=1:suppressions=$ROOT/scripts/tsan.supp:log_path=$TSAN_LOGS/report" \
      ctest --output-on-failure -j "$JOBS" --timeout 600 -L '^(sound|audio)$'); then
  cat "$TSAN_LOGS"/report* 2>/dev/null || true
  exit 1
fi

# ---- fuzz targets: a short run of each over its seeds (clang, libFuzzer) ---------
if ls fuzz/*.cpp >/dev/null 2>&1; then
  cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DTAVRIX_FUZZ=ON -DTAVRIX_GUI=OFF \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
  cmake --build build-fuzz -j "$JOBS"
  (cd build-fuzz && ctest --output-on-failure -L fuzz -j "$JOBS")
fi

echo "All test runs passed."
