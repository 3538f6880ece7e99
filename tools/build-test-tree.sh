#!/usr/bin/env bash
# build-test-tree.sh [TARGET...]: configures and builds the test tree
# build/test (all of it, or the given targets) with the one set of flags
# every user of the tree shares (./test.sh, tools/update-golden.sh), so that
# switching between them never rebuilds the whole tree: Debug build type,
# AddressSanitizer and UndefinedBehaviorSanitizer, -O2 so that the warnings
# only the optimiser finds stop the build here as they would in a release
# build, -g1 for the line tables the sanitizers' reports need; the test code
# itself (suites, probes, fuzz smoke programs) at -Og, which compiles about
# three times faster than -O2 while the libraries it tests keep -O2.
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache (tools/install-packages.sh installs it) serves repeated builds; a
# cold cache only costs its bookkeeping. Paths below the checkout are hashed
# relative to it, so clones in other folders share the cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON \
      -DCMAKE_CXX_FLAGS_DEBUG="-O2 -g1" -DQV_TEST_COMPILE_OPTIONS=-Og \
      -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
if [ $# -gt 0 ]; then
    cmake --build build/test --target "$@"
else
    cmake --build build/test
fi
