// Decoding speed of 1024 × 1024 textures through the editor's two calls, each beside a
// memcpy of the packed bitmap's size: the floor that any decoder into that bitmap has.
// Files are in the page cache. "First" runs each measurement in a fresh child process,
// so the library has no buffers yet and the caller's bitmap is new memory.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "tests/texture_reader/hostile_headers.h"
#include "texture_reader/pellux.h"
#include "tools/fixtures/images/ace_writer.h"

#include "support/bench_support.h"

namespace {

namespace fs = std::filesystem;
constexpr int kSide = 1024;

// A picture with the smooth areas and fine noise of a terrain texture, so that its
// compressed form shrinks about as much as real ones do.
fixtures::RgbImage Picture(int side) {
    fixtures::RgbImage image;
    image.width = image.height = side;
    image.rgb.resize(static_cast<std::size_t>(side) * side * 3);
    image.alpha.assign(static_cast<std::size_t>(side) * side, 255);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const std::size_t p = (static_cast<std::size_t>(y) * side + x) * 3;
            const unsigned noise = (static_cast<unsigned>(p) * 2654435761u) >> 28;
            image.rgb[p] = static_cast<std::uint8_t>((x + y) / 8 + noise);
            image.rgb[p + 1] = static_cast<std::uint8_t>(96 + (x / 16) % 32 + noise);
            image.rgb[p + 2] = static_cast<std::uint8_t>(y / 4 + noise);
        }
    }
    return image;
}

fs::path Write(const char* name, const std::vector<std::uint8_t>& bytes) {
    static const fs::path folder = bench_support::FixtureFolder("pellux-bench");
    const fs::path file = folder / (std::string(name) + ".ace");
    fixtures::WriteFileBytes(file, bytes);
    return file;
}

fs::path Texture(const char* name, fixtures::AceLayout layout, bool compressed = false) {
    auto bytes = fixtures::EncodeAce(Picture(kSide), layout);
    return Write(name, compressed ? fixtures::CompressAce(bytes) : bytes);
}

std::size_t DibSize() {
    return 54 + static_cast<std::size_t>(3 * kSide) * kSide;
}

// A new modification time, so the next _AceInitLoad sees a changed file and expands it.
void Touch(const fs::path& file) {
    static long tick = 0;
    const timespec times[2] = {{0, UTIME_OMIT}, {1000000 + ++tick, 0}};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

// Mean wall and processor microseconds of the memcpy and of the DXT1 pair, for the ratio
// printed at the end: on a busy machine the processor time is the steadier figure.
struct Means {
    double wall = 0, cpu = 0;
};
Means g_memcpy, g_dxt1;

double ThreadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Times the loop it is made before and destroyed after, into `means`.
class MeanTimer {
public:
    MeanTimer(benchmark::State& state, Means& means) : state_(state), means_(means) {}
    ~MeanTimer() {
        const double n = double(std::max<benchmark::IterationCount>(state_.iterations(), 1));
        means_.wall =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - wall_)
                .count() /
            n;
        means_.cpu = (ThreadCpuSeconds() - cpu_) * 1e6 / n;
    }

private:
    benchmark::State& state_;
    Means& means_;
    std::chrono::steady_clock::time_point wall_ = std::chrono::steady_clock::now();
    double cpu_ = ThreadCpuSeconds();
};

void Memcpy(benchmark::State& state) {
    std::vector<std::uint8_t> from(DibSize(), 7), to(DibSize());
    MeanTimer timer(state, g_memcpy);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * DibSize()));
}

// _AceInitLoad then _AceLoadBitmap into a buffer the caller keeps.
void Pair(benchmark::State& state, fixtures::AceLayout layout, bool compressed) {
    const fs::path file = Texture("pair", layout, compressed);
    std::vector<std::uint8_t> dib(DibSize());
    Means unused;
    const bool dxt1 = layout == fixtures::AceLayout::Dxt1 && !compressed;
    MeanTimer timer(state, dxt1 ? g_dxt1 : unused);
    for (auto _ : state) {
        if (compressed) {
            state.PauseTiming();
            Touch(file);
            state.ResumeTiming();
        }
        const int size = _AceInitLoad(file.c_str());
        if (static_cast<std::size_t>(size) != dib.size() ||
            _AceLoadBitmap(file.c_str(), dib.data()) != 1) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(dib.data());
    }
    fs::remove(file);
}

// One zlib expansion of the same compressed file, for comparison with the pair.
void Inflate(benchmark::State& state) {
    auto plain = fixtures::EncodeAce(Picture(kSide), fixtures::AceLayout::Rgb24);
    const auto packed = fixtures::CompressAce(plain);
    state.counters["compressed_kB"] = static_cast<double>(packed.size()) / 1024;
    state.counters["expanded_kB"] = static_cast<double>(plain.size()) / 1024;
    for (auto _ : state) {
        uLongf length = plain.size();
        uncompress(plain.data(), &length, packed.data() + 16, packed.size() - 16);
        benchmark::DoNotOptimize(plain.data());
    }
}

// Runs `work` once in a fresh child process and answers the seconds it took.
template <typename Work>
double InFreshProcess(Work work) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        const double seconds = work();
        (void)!::write(pipeEnds[1], &seconds, sizeof seconds);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    double seconds = -1;
    (void)!::read(pipeEnds[0], &seconds, sizeof seconds);
    ::close(pipeEnds[0]);
    ::waitpid(child, nullptr, 0);
    return seconds;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void PairFirst(benchmark::State& state, fixtures::AceLayout layout) {
    const fs::path file = Texture("first", layout);
    for (auto _ : state) {
        const double seconds = InFreshProcess([&] {
            const auto start = std::chrono::steady_clock::now();
            const int size = _AceInitLoad(file.c_str());
            auto* dib = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(size)));
            _AceLoadBitmap(file.c_str(), dib);
            const double s = Seconds(start);
            std::free(dib);
            return s;
        });
        state.SetIterationTime(seconds);
    }
    fs::remove(file);
}

void MemcpyFirst(benchmark::State& state) {
    std::vector<std::uint8_t> from(DibSize(), 7);
    for (auto _ : state) {
        state.SetIterationTime(InFreshProcess([&] {
            const auto start = std::chrono::steady_clock::now();
            auto* to = static_cast<std::uint8_t*>(std::malloc(from.size()));
            std::memcpy(to, from.data(), from.size());
            benchmark::DoNotOptimize(to);
            const double s = Seconds(start);
            std::free(to);
            return s;
        }));
    }
}

// A 32-byte file that declares 16384 × 16384: refused at once.
void HostileHeader(benchmark::State& state, bool dxt1, bool compressed) {
    std::vector<std::uint8_t> b(40, 0);
    std::memcpy(b.data(), "SIMISA@@@@@@@@@@", 16);
    for (int at : {24, 28}) b[at + 1] = 0x40;  // 16384
    if (dxt1)
        b[32] = 0x12, b[36] = 3;
    else
        b.resize(32);
    const fs::path file = Write("hostile", compressed ? fixtures::CompressAce(b) : b);
    std::vector<std::uint8_t> dib(64);
    for (auto _ : state) {
        benchmark::DoNotOptimize(_AceInitLoad(file.c_str()) +
                                 _AceLoadBitmap(file.c_str(), dib.data()) +
                                 _AceToBmp(file.c_str(), "/nonexistent/x.bmp"));
    }
    fs::remove(file);
}

// Small files claiming huge pictures, with the peak memory the calls took: a 32 KB
// compressed texture declaring 16384 x 16384 (32 MiB of zeros once expanded) through
// every export that reads a texture; a 300-byte texture of 16384 x 4 through the
// editor's pair and _AceToTgaSquare (a square canvas of 16384² would be 1 GiB); and the
// 54- and 1078-byte BMP headers of a 13000 x 13000 pair through the two BMP exports.
enum HostilePicture { kCompressedClaim, kThinTexture, kBmpHeaders };

void HostilePictures(benchmark::State& state, int which) {
    const auto kind = HostilePicture(which);
    const test_support::TempFolder dir("pellux-bench-out");
    const std::string ace = (dir / "in.ace").string(), colourIn = (dir / "c.bmp").string(),
                      greyIn = (dir / "a.bmp").string(), bmp = (dir / "o.bmp").string(),
                      grey = (dir / "g.bmp").string(), tga = (dir / "o.tga").string();
    std::size_t fileBytes = 0;
    if (kind == kCompressedClaim) {
        std::vector<std::uint8_t> plain = pellux_test::AceHeaderOnly(16384, 16384, true);
        plain.resize(std::size_t(32) << 20, 0);
        const auto packed = fixtures::CompressAce(plain);
        fixtures::WriteFileBytes(ace, packed);
        fileBytes = packed.size();
    } else if (kind == kThinTexture) {
        auto thin = pellux_test::AceHeaderOnly(16384, 4, true);
        thin.resize(300, 0);
        fixtures::WriteFileBytes(ace, thin);
        fileBytes = thin.size();
    } else {
        fixtures::WriteFileBytes(colourIn, pellux_test::BmpHeader(13000, false));
        fixtures::WriteFileBytes(greyIn, pellux_test::BmpHeader(13000, true));
        fileBytes = 54 + 1078;
    }
    std::vector<std::uint8_t> buffer(std::size_t(1) << 20);
    bench_support::ResetPeakMemory();
    for (auto _ : state) {
        int answers = 0;
        if (kind == kBmpHeaders) {
            answers += _BmpsToTga(colourIn.c_str(), greyIn.c_str(), tga.c_str());
            answers += _BmpsToTgaSquare(colourIn.c_str(), greyIn.c_str(), tga.c_str());
        } else if (kind == kThinTexture) {
            // The editor's pair reads it; the square canvas it would need is refused.
            const int size = _AceInitLoad(ace.c_str());
            if (size > 0 && std::size_t(size) <= buffer.size())
                answers += _AceLoadBitmap(ace.c_str(), buffer.data());
            answers += _AceToTgaSquare(ace.c_str(), tga.c_str());
        } else {
            const int size = _AceInitLoad(ace.c_str());
            if (size > 0 && std::size_t(size) <= buffer.size())
                answers += _AceLoadBitmap(ace.c_str(), buffer.data());
            answers += _AceToBmp(ace.c_str(), bmp.c_str());
            answers += _AceToBmps(ace.c_str(), bmp.c_str(), grey.c_str());
            answers += _AceToTga(ace.c_str(), tga.c_str());
            answers += _AceToTgaSquare(ace.c_str(), tga.c_str());
            answers += _CheckAce(ace.c_str(), buffer.data());
        }
        benchmark::DoNotOptimize(answers);
    }
    state.counters["file_bytes"] = double(fileBytes);
    state.counters["peak_MiB"] = bench_support::PeakMemoryMiB();
}

using fixtures::AceLayout;
BENCHMARK(Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Pair, Dxt1, AceLayout::Dxt1, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Pair, Planar24, AceLayout::Rgb24, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Pair, Planar24Compressed, AceLayout::Rgb24, true)->Unit(benchmark::kMicrosecond);
BENCHMARK(Inflate)->Unit(benchmark::kMicrosecond);
BENCHMARK(MemcpyFirst)->UseManualTime()->Iterations(30)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PairFirst, Planar24, AceLayout::Rgb24)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PairFirst, Dxt1, AceLayout::Dxt1)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(HostileHeader, Planar, false, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(HostileHeader, Dxt1, true, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(HostileHeader, Compressed, false, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(HostilePictures, CompressedTextureClaiming16384, kCompressedClaim)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HostilePictures, ThinTextureOf300Bytes, kThinTexture)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HostilePictures, BmpHeadersOf13000, kBmpHeaders)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_support::Main(argc, argv, "pellux-benchmark", [] {
        bench_support::AtEnd([] {
            if (g_memcpy.wall > 0 && g_dxt1.wall > 0)
                std::printf(
                    "1024 x 1024 DXT1 through _AceInitLoad + _AceLoadBitmap: %.0f us "
                    "(%.0f us of processor), %.1f times a memcpy of the bitmap (%.0f us; "
                    "%.1f times its processor time)\n",
                    g_dxt1.wall, g_dxt1.cpu, g_dxt1.wall / g_memcpy.wall, g_memcpy.wall,
                    g_dxt1.cpu / g_memcpy.cpu);
        });
    });
}
