// The libFuzzer driver of one target (FUZZ_TARGET names it), built with clang
// by tests/fuzz/CMakeLists.txt. The first corpus folder given on the command
// line receives the target's seeds before the run starts; a file given
// instead is run alone.

#include "tests/fuzz/FuzzTargets.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

#ifndef FUZZ_TARGET
#error "FUZZ_TARGET names the target to drive"
#endif

namespace {

const fuzz_targets::Target& TheTarget() {
  static const fuzz_targets::Target* target = [] {
    const fuzz_targets::Target* t = fuzz_targets::FindTarget(FUZZ_TARGET);
    if (!t) {
      std::fprintf(stderr, "no fuzz target named %s\n", FUZZ_TARGET);
      std::abort();
    }
    return t;
  }();
  return *target;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i) {
    std::string arg = (*argv)[i];
    if (arg.empty() || arg[0] == '-') continue;
    // A file given alone is an input to run again (a kept crash): no corpus.
    std::error_code ec;
    if (std::filesystem::is_regular_file(arg, ec)) break;
    std::filesystem::create_directories(arg);
    int n = 0;
    for (const std::string& seed : fuzz_targets::AllSeeds(TheTarget())) {
      std::ofstream(arg + "/seed-" + std::to_string(n++), std::ios::binary) << seed;
    }
    break;
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TheTarget().run(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
