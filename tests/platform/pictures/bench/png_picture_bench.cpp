// Reading a PNG from the clipboard's bytes: a 256 x 256 RGB picture, the same rows
// followed in the same stream by 600 MiB of zeros (about 800 KB in all), the same in IDAT
// chunks of 8 KB, and the rows behind a text chunk that would expand to 600 MiB. What
// follows the rows costs nothing: the hostile forms read in the time of the plain one.
// Run: build/tests/png_picture_bench (the figures for the report).
#include <benchmark/benchmark.h>

#include "platform/pictures/png_picture.h"

#include "support/bench_support.h"
#include "support/png_streams.h"

namespace {

using test_support::PngBytes;

PngBytes Shape(int which) {
    const test_support::RgbPicture picture = test_support::NoisyPicture(256, 256);
    const PngBytes rows = test_support::FilteredRows(picture);
    const PngBytes ihdr = test_support::IhdrData(256, 256);
    switch (which) {
    case 1:
        return test_support::PngFile(ihdr, test_support::ZlibWithZerosAfter(rows, 600));
    case 2:
        return test_support::PngFile(ihdr, test_support::ZlibWithZerosAfter(rows, 600), {}, 8192);
    case 3: {
        PngBytes text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
        const PngBytes stream = test_support::ZlibWithZerosAfter({}, 600);
        text.insert(text.end(), stream.begin(), stream.end());
        return test_support::PngFile(ihdr, test_support::Zlib(rows),
                                     {test_support::PngChunk("zTXt", text)});
    }
    default:
        return test_support::PngFile(ihdr, test_support::Zlib(rows));
    }
}

void BM_ReadPng(benchmark::State& state, int which) {
    const PngBytes bytes = Shape(which);
    bench_support::ResetPeakMemory();
    for (auto _ : state) {
        plat::PixelBuffer out;
        if (!plat::PixelsFromPng(bytes.data(), bytes.size(), out)) {
            state.SkipWithError("not read");
            break;
        }
        benchmark::DoNotOptimize(out.Data());
    }
    state.counters["file_KB"] = double(bytes.size()) / 1024;
    state.counters["peak_MiB"] = bench_support::PeakMemoryMiB();
}
BENCHMARK_CAPTURE(BM_ReadPng, Rows256x256, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadPng, RowsThen600MiBOfZeros, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadPng, RowsThen600MiBOfZerosIn8KBChunks, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadPng, TextOf600MiBBeforeTheRows, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_SUPPORT_MAIN("png-picture-bench")
