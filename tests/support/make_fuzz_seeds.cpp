// Writes the seed corpora of the fuzz targets: small files of each format made by the
// tests' own fixture writers, and the GDAL-made fixtures of the elevation tests (GeoTIFF,
// SRTM, SDTS) framed as the targets read them. Run by hand when a format's fixtures or a
// target's input framing change:
//
//   ninja -C build make_fuzz_seeds && build/tests/make_fuzz_seeds <source folder>
//
// Each target's first input byte (where it has one) chooses its mode; the seeds use 0
// (a new load) and 1 (a merge into the target's small grid).
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/terrain_generator/input/file_open/tiny_tiff_claiming.h"
#include "tests/terrain_generator/input/sdts/sdts_test_support.h"
#include "tools/fixtures/elevation/dem_fixtures.h"
#include "tools/fixtures/elevation/elevation_fixtures.h"
#include "tools/fixtures/elevation/iso8211_writer.h"
#include "tools/fixtures/elevation/tar_writer.h"
#include "tools/fixtures/images/ace_writer.h"
#include "tools/fixtures/installation/msts_text.h"
#include "tools/fixtures/installation/real_size_tsection.h"

namespace fs = std::filesystem;

namespace {

fs::path root;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        std::exit(1);
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& folder, const std::string& name, const std::string& bytes) {
    fs::create_directories(root / folder);
    std::ofstream(root / folder / name, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Bytes(const std::vector<std::uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

std::string Gzip(const std::string& data) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

fixtures::RgbImage Picture(int width, int height, bool withAlpha) {
    fixtures::RgbImage image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            image.rgb.push_back(static_cast<std::uint8_t>(x * 32));
            image.rgb.push_back(static_cast<std::uint8_t>(y * 32));
            image.rgb.push_back(static_cast<std::uint8_t>((x + y) * 16));
            if (withAlpha) image.alpha.push_back((x + y) % 3 == 0 ? 0 : 255);
        }
    return image;
}

void AceSeeds() {
    const fs::path folder = "tests/texture_reader/fuzz/ace_seeds";
    using fixtures::AceLayout;
    using fixtures::AceLevels;
    const struct {
        const char* name;
        AceLayout layout;
    } layouts[] = {{"rgb24", AceLayout::Rgb24},
                   {"rgb24_mask", AceLayout::Rgb24Mask},
                   {"rgba32", AceLayout::Rgba32},
                   {"dxt1", AceLayout::Dxt1},
                   {"dxt1_alpha", AceLayout::Dxt1Alpha}};
    for (const auto& l : layouts) {
        const bool alpha = l.layout != AceLayout::Rgb24 && l.layout != AceLayout::Dxt1;
        Write(folder, std::string(l.name) + "_8x8.ace",
              Bytes(fixtures::EncodeAce(Picture(8, 8, alpha), l.layout, AceLevels::Level0Only)));
    }
    // A chain of levels, an odd width for the planar mask, and compressed twins.
    const std::vector<std::uint8_t> chain =
        fixtures::EncodeAce(Picture(16, 8, true), AceLayout::Dxt1Alpha);
    Write(folder, "dxt1_alpha_16x8_chain.ace", Bytes(chain));
    Write(folder, "rgb24_mask_12x3.ace",
          Bytes(fixtures::EncodeAce(Picture(12, 3, true), AceLayout::Rgb24Mask,
                                    AceLevels::Level0Only)));
    Write(folder, "dxt1_16x8_compressed.ace", Bytes(fixtures::CompressAce(chain)));
    Write(folder, "rgba32_8x8_compressed.ace",
          Bytes(fixtures::CompressAce(
              fixtures::EncodeAce(Picture(8, 8, true), AceLayout::Rgba32, AceLevels::Level0Only))));
}

void EditorSeeds() {
    const fs::path folder = "tests/editor/model/fuzz";
    Write(folder / "marker_seeds", "route.mkr",
          Bytes(fixtures::MstsUnicodeText(fixtures::MarkerFileText({{"Station", -122.4, 37.8},
                                                                    {"Tunnel_east", -122.41, 37.79},
                                                                    {"Bridge", 10.5, -45.25}}))));
    Write(folder / "marker_seeds", "nested.mkr",
          Bytes(fixtures::MstsUnicodeText("SIMISA@@@@@@@@@@JINX0I0t______\n\r\n"
                                          "Marker ( ( -1.5 52.25 \"Quoted name\" 2 ) )\r\n"
                                          "Marker ( 3 4 Short 2 )")));

    // Grid count, where the shading file begins, then the two files.
    for (int n : {5, 17}) {
        std::string seed;
        seed.push_back(static_cast<char>(n - 2));
        seed.push_back(0);
        const std::size_t heights = static_cast<std::size_t>(n * n * 2);
        seed.push_back(static_cast<char>(heights & 0xFF));
        seed.push_back(static_cast<char>((heights >> 8) & 0xFF));
        seed.push_back(0);
        for (int i = 0; i < n * n; ++i) {
            const int h = 1000 + 37 * i;
            seed.push_back(static_cast<char>(h & 0xFF));
            seed.push_back(static_cast<char>(h >> 8));
        }
        for (int i = 0; i < n * n; ++i) seed.push_back(static_cast<char>(i % 64));
        Write(folder / "raw_seeds", "tile_" + std::to_string(n), seed);
    }
}

void TrackSectionSeeds() {
    const fs::path folder = "tests/editor/track/fuzz/tsection_seeds";
    // The global file (mode 0) and a route's own file continuing at 40000 (first byte 0x51: 40
    // thousand global sections).
    Write(folder, "global_tsection.dat",
          std::string(1, '\0') + Bytes(fixtures::MstsUnicodeText(fixtures::GlobalTsectionText())));
    Write(folder, "route_tsection.dat",
          std::string(1, '\x51') + Bytes(fixtures::MstsUnicodeText(
                                       "SIMISA@@@@@@@@@@JINX0T0t______\r\n"
                                       "TrackSections ( 3\r\n"
                                       "\tTrackSection ( SectionCurve ( 0 ) 40000 12.5 )\r\n"
                                       "\tTrackSection ( SectionCurve ( 1 ) 40001 -0.05 500 )\r\n"
                                       "\tTrackSection ( 40002 )\r\n"
                                       ")\r\n")));
    // Hand-edited global files with one ")" too many inside a record, which ends its table
    // early: a small one, and one of 1,500 shapes in the real file's style (about 800 KB).
    Write(folder, "global_stray_bracket.dat",
          std::string(1, '\0') +
              Bytes(fixtures::MstsUnicodeText(
                  "SIMISA@@@@@@@@@@JINX0T0t______\r\n"
                  "TrackSections ( 3 TrackSection ( 1 SectionSize ( 1.5 10 ) ) )\r\n"
                  "\tTrackSection ( 2 SectionCurve ( 300 -5 ) )\r\n)\r\n"
                  "TrackShapes ( 3\r\n"
                  "\tTrackShape ( 0 FileName ( a.s ) ) NumPaths ( 1 ) SectionIdx ( 1 0 0 0 0 1 ) "
                  ")\r\n"
                  "\tTrackShape ( 1 FileName ( b.s ) )\r\n)\r\n")));
    fixtures::RealSizeTsection size;
    size.sections = 500;
    size.shapes = 1500;
    std::string large = fixtures::RealSizeGlobalTsectionText(size);
    const std::string::size_type shape = large.find("\tTrackShape ( 251\r\n");
    large.insert(large.find(" )\r\n", shape) + 2, " )");
    Write(folder, "global_stray_bracket_large.dat",
          std::string(1, '\0') + Bytes(fixtures::MstsUnicodeText(large)));
}

void WaypointSeeds() {
    const fs::path folder = "tests/terrain_generator/app/markers/fuzz/waypoint_seeds";
    Write(folder, "waypoints.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<waypoints>\r\n"
          "<wpt lat=\"40.5\" lon=\"-105.25\"><cmt>Big Rock</cmt></wpt>\r\n"
          "<wpt lat=\"-33.9\" lon=\"151.2\"><cmt>Harbour (east) &amp; &#x4E1C;</cmt></wpt>\r\n"
          "<wpt lat=\"35.6812\"><cmt>No longitude</cmt></wpt>\r\n"
          "<wpt lat=\"1\" lon=\"2\"><cmt>Two\r\nlines</cmt></wpt>\r\n"
          "</waypoints>\r\n");
    Write(folder, "one.xml", "<wpt lat=\"+45.0\" lon=\"-122.0\"><name>x</name><cmt> </cmt></wpt>");
}

// The shapes of files built to cost: counts and sizes claimed far past the data, the
// best compression ratios, thousands of members, one point repeated. The readers must
// refuse or read them within the fuzz targets' time and memory limits.
std::string SdtsPack(const std::vector<std::pair<int, std::string>>& modules) {
    std::string pack;
    for (const auto& [index, bytes] : modules) {
        pack.push_back(static_cast<char>(index));
        pack.push_back(static_cast<char>(bytes.size() & 0xFF));
        pack.push_back(static_cast<char>((bytes.size() >> 8) & 0xFF));
        pack.push_back(static_cast<char>((bytes.size() >> 16) & 0xFF));
        pack += bytes;
    }
    return pack;
}

std::string GzipZeros(std::size_t bytes) {
    return Gzip(std::string(bytes, '\0'));
}

void HostileInputSeeds() {
    const fs::path input = "tests/terrain_generator/input";
    const fs::path fuzz = input / "fuzz";

    // GeoTIFF: DEFLATE and LZW strips that could not hold the raster they claim.
    Write(fuzz / "geotiff_seeds", "deflate_66k_claims_8191.tif",
          std::string(1, '\0') + tiny_tiff::TinyTiffClaiming(8191, 8, false, 66 * 1024));
    Write(fuzz / "geotiff_seeds", "deflate_262k_claims_16383.tif",
          std::string(1, '\0') + tiny_tiff::TinyTiffClaiming(16383, 8, false, 262144));
    Write(fuzz / "geotiff_seeds", "lzw_tiles_claim_16384.tif",
          std::string(1, '\0') + tiny_tiff::TinyTiffClaiming(16384, 5, true, 1500));

    // SDTS: the transfer with LDEF claiming 16383 x 16383 cells for its few.
    const fs::path transfer = root / input / "file_open" / "sdts_files" / "transfer";
    const char* modules[] = {"CATD", "DDSH", "IDEN", "DDOM", "IREF", "XREF",
                             "RSDF", "SPDM", "LDEF", "CEL0", "DDDF"};
    std::vector<std::pair<int, std::string>> parts;
    for (int i = 0; i < 11; ++i) {
        if (std::string(modules[i]) == "LDEF") continue;
        parts.emplace_back(i, ReadFile(transfer / (std::string("7001") + modules[i] + ".DDF")));
    }
    const fixtures::Iso8211FieldLayout ldef{"LDEF", "MODN!RCID!CMNM!NROW!NCOL", "(A,I,A,2I)"};
    const std::string ut(1, fixtures::kUt);
    parts.emplace_back(
        8, fixtures::Iso8211Ddr({ldef}) +
               fixtures::Iso8211DataRecord(1, {{"LDEF", "LDEF" + ut + "1" + ut + "CELL" + ut +
                                                            "16383" + ut + "16383" + ut}}));
    Write(fuzz / "sdts_seeds", "claims_16383_squared", std::string(1, '\0') + SdtsPack(parts));

    // Merges whose corners lie off the earth in the grid's zone, which once widened the
    // grid by hundreds of megabytes: an SDTS transfer 440,000 km north and one just past
    // the pole; RVK grids past the pole and 28,000 km north in the grid's zone, and one
    // of zone 3584 (no zone UTM knows) there.
    for (const auto& [name, northing] : {std::pair{"merge_northing_440000_km", 440000000.0},
                                         std::pair{"merge_beyond_the_pole", 10100000.0}}) {
        const fs::path scratch = fs::temp_directory_path() / "make_fuzz_seeds_sdts";
        sdts_test::DemFixture d;
        d.prefix = "7001";
        d.cell = "L0";
        d.zone = "14";
        d.heights.assign(12, 700.0f);
        d.firstCell.reset();
        const double x = 600000;
        d.corners = {
            {{x, northing}, {x, northing + 60}, {x + 90, northing + 60}, {x + 90, northing}}};
        fs::remove_all(scratch);
        sdts_test::WriteDem(scratch, d);
        std::vector<std::pair<int, std::string>> merged;
        for (int i = 0; i < 11; ++i) {
            const fs::path module = scratch / (std::string("7001") + modules[i] + ".DDF");
            if (fs::exists(module)) merged.emplace_back(i, ReadFile(module));
        }
        fs::remove_all(scratch);
        Write(fuzz / "sdts_seeds", name, std::string(1, '\1') + SdtsPack(merged));
    }
    for (const auto& [name, zone, northing] :
         {std::tuple{"merge_beyond_the_pole.rvk", 14, 10100000.0},
          std::tuple{"merge_northing_28000_km.rvk", 14, 28000000.0},
          std::tuple{"merge_zone_3584_northing_28000_km.rvk", 3584, 28000000.0}}) {
        fixtures::RvkFields rvk;
        rvk.spacing = 30;
        rvk.utmZone = zone;
        rvk.isGeographic = 0;
        rvk.west = 600000;
        rvk.south = northing;
        rvk.columns = rvk.rows = 2;
        rvk.samples.assign(4, 700.0f);
        // Mode 1: a merge into a small UTM grid put where the file says it lies.
        Write(fuzz / "rvk_seeds", name, std::string(1, '\1') + fixtures::RvkBytes(rvk));
    }

    // tar: 1900 empty members.
    std::vector<fixtures::TarMember> members;
    for (int i = 0; i < 1900; ++i) {
        std::string name = "E";
        name += std::to_string(i);
        name += ".TXT";
        members.emplace_back(name);
    }
    Write(fuzz / "tar_seeds", "1900_empty_members.tar", fixtures::TarArchive(members));

    // gzip: members of zeros expanding a thousandfold, and a trailer claiming 1 GiB.
    std::string zeros;
    const std::string mebibyte = GzipZeros(1 << 20);
    for (int i = 0; i < 4; ++i) zeros += mebibyte;
    Write(fuzz / "gzip_seeds", "4_mib_of_zeros.gz", zeros);
    std::string stating = mebibyte;
    for (int i = 0; i < 4; ++i) stating[stating.size() - 4 + i] = i == 3 ? '\x40' : '\0';
    Write(fuzz / "gzip_seeds", "trailer_claims_1_gib.gz", stating);

    // XYZ: a column step, one point repeated for a megabyte, then a far corner.
    std::string repeated = "0 0 1\n0 30 2\n";
    while (repeated.size() < (1u << 20)) repeated += "15 15 9\n";
    repeated += "900000 900000 3\n";
    Write(fuzz / "xyz_seeds", "one_point_repeated.xyz", std::string(1, '\0') + repeated);

    // SRTM: tiles of voids, one at the corner of the world and one named past it.
    const std::string voids = fixtures::HgtBytes(2, [](int, int) { return std::int16_t(-32768); });
    for (const char* name : {"S90W180.hgt", "N99E999.hgt"}) {
        std::string seed(1, '\0');
        seed.push_back(static_cast<char>(11));
        seed += name;
        seed += voids;
        Write(fuzz / "srtm_seeds", std::string("voids_") + name, seed);
    }

    // ISO 8211: a DDR whose formats repeat a billion times, and a leader claiming a
    // record far longer than the file.
    const std::string many = fixtures::Iso8211Ddr({{"CVLS", "*ELEVATION", "(999999999B(16))"}}) +
                             fixtures::Iso8211DataRecord(1, {{"CVLS", std::string(64, '\x01')}});
    Write(fuzz / "iso8211_corpus", "billion_repeats.ddf", many);
    std::string longRecord = many;
    longRecord.replace(0, 5, "99999");
    Write(fuzz / "iso8211_corpus", "record_longer_than_file.ddf", longRecord);
}

void InputSeeds() {
    const fs::path input = "tests/terrain_generator/input";
    const fs::path fuzz = input / "fuzz";
    const fs::path elevation = root / input / "file_open" / "elevation_files";

    // RVK: the formula fixture and a small UTM grid, loaded and merged.
    fixtures::RvkFields utm;
    utm.spacing = 30;
    utm.utmZone = 14;
    utm.isGeographic = 0;
    utm.west = 600000;
    utm.south = 4400000;
    utm.columns = 3;
    utm.rows = 4;
    for (int i = 0; i < 12; ++i) utm.samples.push_back(100.0f + static_cast<float>(i));
    const std::string formula = ReadFile(elevation / "formula.rvk");
    Write(fuzz / "rvk_seeds", "formula.rvk", std::string(1, '\0') + formula);
    Write(fuzz / "rvk_seeds", "utm_merge.rvk", std::string(1, '\1') + fixtures::RvkBytes(utm));

    // XYZ: UTM metres column by column, merged; geographic-looking degrees with tabs.
    std::string metres, degrees;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 5; ++y)
            metres += std::to_string(600000 + 30 * x) + " " + std::to_string(4400000 + 30 * y) +
                      " " + std::to_string(200 + x * 5 + y) + ".5\n";
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            degrees += std::to_string(-360000 + 3 * x) + "\t" + std::to_string(144000 + 3 * y) +
                       "\t" + std::to_string(10 * (x + y)) + "\r\n";
    Write(fuzz / "xyz_seeds", "utm_merge.xyz", std::string(1, '\1') + metres);
    Write(fuzz / "xyz_seeds", "feet.xyz", std::string(1, '\x30') + degrees);

    // SRTM: the target repeats the samples over a whole tile of the chosen size.
    std::string samples =
        fixtures::HgtBytes(8, [](int c, int r) { return static_cast<std::int16_t>(100 * c + r); });
    const std::string name = "N45W122.hgt";
    Write(fuzz / "srtm_seeds", "3_second",
          std::string(1, '\0') + static_cast<char>(name.size()) + name + samples);
    Write(fuzz / "srtm_seeds", "3_second_merge",
          std::string(1, '\x0c') + static_cast<char>(name.size()) + name + samples);
    Write(fuzz / "srtm_seeds", "wrong_size",
          std::string(1, '\x02') + static_cast<char>(7) + "s01e002" + samples);

    // GeoTIFF: the GDAL-written fixtures, loaded and merged.
    for (const char* tif :
         {"deflate_one_strip.tif", "point.tif", "strips.tif", "tiled.tif", "ned_east.tif"}) {
        Write(fuzz / "geotiff_seeds", tif, std::string(1, '\0') + ReadFile(elevation / tif));
    }
    Write(fuzz / "geotiff_seeds", "ned_west_merge.tif",
          std::string(1, '\3') + ReadFile(elevation / "ned_west.tif"));

    // tar: the three dialects and the SDTS transfer archive.
    for (const char* tar : {"ustar.tar", "gnu.tar", "pax.tar", "truncated.tar"})
        Write(fuzz / "tar_seeds", tar, ReadFile(root / input / "archives" / "tar_fixtures" / tar));
    Write(fuzz / "tar_seeds", "7001.sdts.tar",
          ReadFile(root / input / "file_open" / "sdts_files" / "7001.sdts.tar"));
    Write(fuzz / "tar_seeds", "odd_members.tar",
          fixtures::TarArchive({{"dir/", "", '5'},
                                {"../escape.ddf", "no"},
                                {"link.ddf", "", '2', "/etc/passwd"},
                                {"deep/folder/7001CATD.DDF", "catalogue"},
                                {std::string(120, 'n') + "CE01.DDF", "long name"}},
                               fixtures::TarDialect::Gnu));

    // gzip: the SDTS archive, two members, and a member with a name and a comment.
    Write(fuzz / "gzip_seeds", "7001.sdts.tar.gz",
          ReadFile(root / input / "file_open" / "sdts_files" / "7001.sdts.tar.gz"));
    Write(fuzz / "gzip_seeds", "two_members.gz",
          Gzip("0 0 1\n0 30 2\n") + Gzip("30 0 3\n30 30 4\n"));
    std::string named = Gzip("named member");
    named[3] = 0x18;  // FNAME and FCOMMENT, each a NUL-ended text after the header
    named.insert(10, std::string("area.dem\0a comment\0", 19));
    Write(fuzz / "gzip_seeds", "named.gz", named);

    // SDTS: the transfer's modules packed as the target reads them, loaded and merged.
    const fs::path transfer = root / input / "file_open" / "sdts_files" / "transfer";
    const char* modules[] = {"CATD", "DDSH", "IDEN", "DDOM", "IREF", "XREF",
                             "RSDF", "SPDM", "LDEF", "CEL0", "DDDF"};
    std::vector<std::pair<int, std::string>> read;
    for (int i = 0; i < 11; ++i)
        read.emplace_back(i, ReadFile(transfer / (std::string("7001") + modules[i] + ".DDF")));
    const std::string pack = SdtsPack(read);
    Write(fuzz / "sdts_seeds", "transfer", std::string(1, '\0') + pack);
    Write(fuzz / "sdts_seeds", "transfer_merge_other_zone", std::string(1, '\3') + pack);

    // ISO 8211: the GDAL-checked files of the reader's tests, beside the rich file.
    for (const char* ddf : {"ABCDEF01.GEN", "TRANSH01.THF", "test.000"})
        Write(fuzz / "iso8211_corpus", ddf,
              ReadFile(root / input / "iso8211" / "iso8211_files" / ddf));

    HostileInputSeeds();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <source folder>\n");
        return 2;
    }
    root = argv[1];
    AceSeeds();
    EditorSeeds();
    TrackSectionSeeds();
    WaypointSeeds();
    InputSeeds();
    return 0;
}
