# What keeps a build from an empty compiler cache short on a small machine.

# A target's sources are compiled in batches, each batch as one translation unit: the Qt,
# FFmpeg and GoogleTest headers, which are most of a file's compile time, are then read once
# per batch instead of once per file. File-local names are therefore unique within a target.
# -DCMAKE_UNITY_BUILD=OFF compiles file by file (quicker to rebuild one edited file).
set(CMAKE_UNITY_BUILD ON CACHE BOOL "Compile a target's sources in batches, each as one translation unit")
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16 CACHE STRING "Sources per unity batch")

# mold links the large test programs many times faster than the default linker.
find_program(ORVELO_MOLD mold)
if(ORVELO_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# The benchmarks are built with the tests, but a sanitizer build, which never runs them, leaves
# them out.
option(ORVELO_BENCHMARKS "Build the benchmarks under bench/" ON)

# The test programs' own sources (cases, fixtures, worlds) are not optimised: their code sets
# up, waits and compares, and a failure's stack needs line tables only. That compiles the larger
# half of the tree in about half the time. The product, the test support libraries the
# benchmarks share and the benchmarks keep the build type's flags.
set(ORVELO_TEST_PROGRAM_OPTIONS -O0 -g1 CACHE STRING "Compile options appended for the test programs' own sources")
