# Shared by scripts/run and scripts/test: where the build lives and how it is made.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${NEBULKA_BUILD_DIR:-$ROOT/build}"
JOBS="$(nproc 2>/dev/null || echo 2)"

configure_and_build() {
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$BUILD" --parallel "$JOBS"
}

# A second build of the core and its tests with AddressSanitizer and UBSan
# (no windows). Sets SANITIZED_TESTS to the test program.
build_sanitized() {
  local dir="${NEBULKA_SANITIZE_DIR:-$ROOT/build-sanitize}"
  cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
    -DNEBULKA_SANITIZE=ON -DNEBULKA_BUILD_GUI=OFF >/dev/null
  cmake --build "$dir" --parallel "$JOBS" --target nebulka_core_tests
  SANITIZED_TESTS="$dir/tests/core/nebulka_core_tests"
}

# The libFuzzer targets, built with clang in their own tree. Sets FUZZ_DIR to
# the folder of the programs, or leaves it empty when clang is missing.
build_fuzz() {
  FUZZ_DIR=""
  if ! command -v clang++ >/dev/null; then
    echo "build_fuzz: clang++ not found, the fuzz run is left out" >&2
    return 0
  fi
  local dir="${NEBULKA_FUZZ_DIR:-$ROOT/build-fuzz}"
  cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DNEBULKA_FUZZ=ON -DNEBULKA_BUILD_GUI=OFF -DNEBULKA_BUILD_TESTS=OFF >/dev/null
  cmake --build "$dir" --parallel "$JOBS" --target fits_fuzz fits_fuzz_seeds ser_fuzz ser_fuzz_seeds
  FUZZ_DIR="$dir/fuzz"
}
