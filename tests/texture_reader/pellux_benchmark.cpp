// Decoding speed of the two common texture sizes, from a file in the page cache.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/packed_dib.h"
#include "texture_reader/ace_image.h"
#include "texture_reader/bitmap_output.h"
#include "texture_reader/pellux.h"
#include "tools/fixtures/ace_writer.h"

namespace {

namespace fs = std::filesystem;

fs::path WriteTexture(const char* name, int side, fixtures::AceLayout layout) {
  fixtures::RgbImage image;
  image.width = image.height = side;
  image.rgb.resize(static_cast<std::size_t>(side) * side * 3);
  image.alpha.resize(static_cast<std::size_t>(side) * side);
  for (std::size_t i = 0; i < image.rgb.size(); ++i) image.rgb[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
  for (std::size_t i = 0; i < image.alpha.size(); ++i) image.alpha[i] = static_cast<std::uint8_t>(i);
  const fs::path file = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()) + ".ace");
  fixtures::WriteFileBytes(file, fixtures::EncodeAce(image, layout));
  return file;
}

void Decode(benchmark::State& state, const char* name, int side, fixtures::AceLayout layout) {
  const fs::path file = WriteTexture(name, side, layout);
  pellux::AceImage image;
  for (auto _ : state) {
    pellux::AceDecodeToPixels(file, image);
    benchmark::DoNotOptimize(image.rgb.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * side * side * 4);
  fs::remove(file);
}

// What the editor's two calls cost together: header, decode, packed bitmap.
void LoadPackedBitmap(benchmark::State& state, const char* name, int side, fixtures::AceLayout layout) {
  const fs::path file = WriteTexture(name, side, layout);
  std::vector<std::uint8_t> buffer(plat::PackedDibSize(side, side));
  for (auto _ : state) {
    const int size = _AceInitLoad(file.c_str());
    benchmark::DoNotOptimize(_AceLoadBitmap(file.c_str(), buffer.data()) + size);
  }
  fs::remove(file);
}

BENCHMARK_CAPTURE(Decode, Dxt1_1024, "dxt1-1024", 1024, fixtures::AceLayout::Dxt1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, Planar32_512, "planar32-512", 512, fixtures::AceLayout::Rgba32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadPackedBitmap, Dxt1_1024, "dib-dxt1-1024", 1024, fixtures::AceLayout::Dxt1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadPackedBitmap, Planar32_512, "dib-planar32-512", 512, fixtures::AceLayout::Rgba32)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
