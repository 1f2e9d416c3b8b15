// Runs a fuzz harness without libFuzzer, for the normal build and its tests: calls
// LLVMFuzzerTestOneInput once with the empty input, as libFuzzer does first, and then once
// with each file named on the command line, or with each regular file of each folder named
// (in name order). A broken rule of the harness aborts the program as it would under the
// fuzzer. Exits with 1 when a path cannot be read or names no input, so that a corpus that
// went missing is noticed; else with 0 after a line telling how many inputs ran.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The files that `path` names: itself, or the regular files of the folder, sorted.
std::vector<std::filesystem::path> Inputs(const std::filesystem::path& path, std::error_code& ec) {
  if (!std::filesystem::is_directory(path, ec)) return {path};
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(path, ec)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  LLVMFuzzerTestOneInput(nullptr, 0);
  std::size_t ran = 0;
  for (int i = 1; i < argc; ++i) {
    std::error_code ec;
    const std::vector<std::filesystem::path> files = Inputs(argv[i], ec);
    if (ec || files.empty()) {
      std::fprintf(stderr, "%s: no input there\n", argv[i]);
      return 1;
    }
    for (const std::filesystem::path& file : files) {
      std::ifstream in(file, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
      if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "%s: cannot be read\n", file.c_str());
        return 1;
      }
      // A copy of its own, so that a read past its end is a read past an allocation.
      const std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
      LLVMFuzzerTestOneInput(input.data(), input.size());
      ++ran;
    }
  }
  std::printf("%zu inputs ran\n", ran);
  return 0;
}
