// Compressed textures whose stream holds more than their picture, through the editor's
// pair and a TGA export, beside the same picture in an ordinary stream: a 16 x 16 DXT1
// followed by 32 MiB of zeros, and headers claiming 100000 x 100000 behind empty stored
// blocks. And the outputs of a texture 1 pixel wide and 16384 high, one row per pixel.
// Each call sees a changed file (a new modification time), so nothing is reused.
#include <fcntl.h>
#include <time.h>

#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include "tests/texture_reader/hostile_headers.h"
#include "texture_reader/pellux.h"
#include "tools/fixtures/images/ace_writer.h"

#include "support/bench_support.h"

namespace {

namespace fs = std::filesystem;
using fixtures::AceLayout;

// Each call moves the modification time one second further (2000001, 2000002, …) and leaves the
// access time alone, so every call gives a time no earlier call gave.
void Touch(const fs::path& file) {
    static long tick = 0;
    const timespec times[2] = {{0, UTIME_OMIT}, {2000000 + ++tick, 0}};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

fixtures::RgbImage Picture(int w, int h) {
    fixtures::RgbImage image;
    image.width = w;
    image.height = h;
    image.rgb.resize(static_cast<std::size_t>(w) * h * 3);
    image.alpha.assign(static_cast<std::size_t>(w) * h, 255);
    // Each byte takes bits 24 to 31 of its index times 2654435761, so neighbouring bytes differ
    // and the stream compresses poorly.
    for (std::size_t p = 0; p < image.rgb.size(); ++p)
        image.rgb[p] = static_cast<std::uint8_t>((p * 2654435761u) >> 24);
    return image;
}

enum Shape { kHonest, kZerosAfter, kClaimOrdinary, kClaimBehind37KB, kClaimBehind1MB };

// In every shape but kHonest the expanded payload is exactly 32 MiB and the declared length
// matches it: the DXT1 bytes after the signature are padded to it, and the 40-byte claim header
// leaves 24 bytes that the k32MiB - 24 zeros fill out.
std::vector<std::uint8_t> Make(Shape shape) {
    using namespace pellux_test;
    const auto dxt = fixtures::EncodeAce(Picture(16, 16), AceLayout::Dxt1);
    constexpr std::size_t k32MiB = std::size_t(32) << 20;
    auto claim = AceHeaderOnly(100000, 100000, true);
    const auto claimPayload = Payload(claim, k32MiB - 24);
    const auto declared = std::uint32_t(claimPayload.size());
    switch (shape) {
    case kHonest:
        return fixtures::CompressAce(dxt);
    case kZerosAfter:
        return CompressedAce(k32MiB, HandMadeStream(Payload(dxt, k32MiB - (dxt.size() - 16)), 0));
    case kClaimOrdinary:
        return CompressedAce(declared, HandMadeStream(claimPayload, 0));
    case kClaimBehind37KB:
        // Each empty stored block is five bytes, so 7400 of them add 37000 bytes ahead of the
        // data, and the 220000 on the next case add 1100000.
        return CompressedAce(declared, HandMadeStream(claimPayload, 7400));
    case kClaimBehind1MB:
        return CompressedAce(declared, HandMadeStream(claimPayload, 220000));
    }
    // Reached only for a value outside the enum.
    return {};
}

void Stream(benchmark::State& state, int which) {
    const test_support::TempFolder dir("pellux-stream");
    const fs::path file = dir / "in.ace";
    const auto bytes = Make(Shape(which));
    fixtures::WriteFileBytes(file, bytes);
    const std::string tga = (dir / "o.tga").string();
    // The 1 MiB bitmap is filled only when the size _AceInitLoad answers is positive and fits in
    // it.
    std::vector<std::uint8_t> dib(std::size_t(1) << 20);
    // Reset only after the fixture is built and written, so its construction stays out of the peak
    // counter.
    bench_support::ResetPeakMemory();
    for (auto _ : state) {
        // The time change itself is kept out of the measurement.
        state.PauseTiming();
        Touch(file);
        state.ResumeTiming();
        const int size = _AceInitLoad(file.c_str());
        // The answers are summed only to hand DoNotOptimize one value that depends on every call.
        int answers = size;
        if (size > 0 && std::size_t(size) <= dib.size())
            answers += _AceLoadBitmap(file.c_str(), dib.data());
        answers += _AceToTga(file.c_str(), tga.c_str());
        benchmark::DoNotOptimize(answers);
    }
    state.counters["file_kB"] = double(bytes.size()) / 1024;
    state.counters["peak_MiB"] = bench_support::PeakMemoryMiB();
}

// The outputs of a 1 x 16384 planar texture, and of a 128 x 128 one for reference.
void Outputs(benchmark::State& state, int width, int height) {
    const test_support::TempFolder dir("pellux-thin");
    const fs::path file = dir / "in.ace";
    fixtures::WriteFileBytes(file, fixtures::EncodeAce(Picture(width, height), AceLayout::Rgb24,
                                                       fixtures::AceLevels::Level0Only));
    const std::string bmp = (dir / "o.bmp").string(), grey = (dir / "g.bmp").string(),
                      tga = (dir / "o.tga").string();
    for (auto _ : state) {
        benchmark::DoNotOptimize(_AceToBmps(file.c_str(), bmp.c_str(), grey.c_str()) +
                                 _AceToTga(file.c_str(), tga.c_str()));
    }
}

BENCHMARK_CAPTURE(Stream, Honest16x16Dxt1, kHonest)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Stream, Dxt1FollowedBy32MiBOfZeros, kZerosAfter)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Stream, ClaimInOrdinaryStream, kClaimOrdinary)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Stream, ClaimBehind37KBOfEmptyBlocks, kClaimBehind37KB)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Stream, ClaimBehind1MBOfEmptyBlocks, kClaimBehind1MB)
    ->Unit(benchmark::kMillisecond);
// Both pictures hold 16384 pixels (1 x 16384 and 128 x 128), so any gap between the two runs comes
// from the shape alone.
BENCHMARK_CAPTURE(Outputs, Thin1x16384, 1, 16384)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Outputs, Square128x128, 128, 128)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_SUPPORT_MAIN("pellux-stream-benchmark")
