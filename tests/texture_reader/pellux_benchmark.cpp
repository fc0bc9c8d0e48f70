// Decoding speed of 1024 × 1024 textures through the editor's two calls, each beside a
// memcpy of the packed bitmap's size: the floor that any decoder into that bitmap has.
// Files are in the page cache. "First" runs each measurement in a fresh child process,
// so the library has no buffers yet and the caller's bitmap is new memory.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "texture_reader/pellux.h"
#include "tools/fixtures/ace_writer.h"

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
    const fs::path file = fs::temp_directory_path() / (std::string("pellux-bench-") + name + "-" +
                                                       std::to_string(::getpid()) + ".ace");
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

void Memcpy(benchmark::State& state) {
    std::vector<std::uint8_t> from(DibSize(), 7), to(DibSize());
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

}  // namespace

BENCH_SUPPORT_MAIN("pellux-benchmark")
