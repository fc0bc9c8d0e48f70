// libFuzzer target over the USGS ASCII and MICRODEM readers. The first byte chooses the
// reader and whether the file is merged into a small loaded grid (geographic or UTM);
// the rest is the file. Sanitizers catch reads outside the records and buffers; the
// checks below catch a grid that a reader leaves in a state the rest of the program
// cannot use.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/prompts.h"
#include "platform/progress.h"
#include "terrain_generator/input/microdem_reader.h"
#include "terrain_generator/input/terrain_document.h"
#include "terrain_generator/input/usgs_dem_reader.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// Answers every question with OK, so merges go as far as they can.
class AgreeingPrompter : public plat::Prompter {
public:
    plat::Answer ShowMessage(std::string_view, plat::MessageButtons, plat::MessageIcon,
                             std::string_view) override {
        return plat::Answer::Ok;
    }
    std::optional<std::vector<std::string>> OpenFiles(const plat::OpenFileRequest&) override {
        return std::nullopt;
    }
    std::optional<std::string> SaveFile(const plat::SaveFileRequest&) override { return std::nullopt; }
    std::optional<plat::Colour> ChooseColour(plat::Colour) override { return std::nullopt; }
};

class QuietProgress : public plat::Progress {
public:
    void SetText(std::string_view) override {}
    void SetPos(int) override {}
    void Pump() override {}
};

void LoadSmallGrid(ravok::ElevationGrid& g, bool geographic) {
    g.isGeographic = geographic ? 1 : 0;
    g.utmZone = geographic ? 0 : 14;
    g.spacing = geographic ? 3 : 30;
    g.west = geographic ? -360000 : 600000;
    g.south = geographic ? 144000 : 4400000;
    g.columns = 8;
    g.rows = 8;
    g.east = g.west + 7 * g.spacing;
    g.north = g.south + 7 * g.spacing;
    g.samples.assign(64, 100.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t mode = data[0];
    std::vector<std::uint8_t> file(data + 1, data + size);
    std::FILE* f = fmemopen(file.data(), file.size(), "rb");
    if (!f) return 0;

    AgreeingPrompter prompter;
    QuietProgress progress;
    ravok::CRavok2Doc doc(prompter);
    ravok::ElevationGrid& g = doc.grid();
    g.isGeographic = 0;
    if (mode & 2) {
        LoadSmallGrid(g, (mode & 4) != 0);
        g.mergeMode = 1;
    }
    ravok::DemARecord header;
    ravok::ReaderSettings settings;
    settings.mark0 = (mode & 8) != 0;
    const int result = (mode & 1) ? ravok::ReadMicrodemDem(f, header, doc, progress, settings)
                                  : ravok::ReadUsgsAsciiDem(f, header, doc, progress, settings);
    std::fclose(f);

    Check(result == 0 || result == 1);
    if (!g.samples.empty()) {
        Check(g.columns > 0 && g.rows > 0);
        Check(g.samples.size() ==
              static_cast<std::size_t>(g.columns) * static_cast<std::size_t>(g.rows));
    }
    if (result == 0) Check(g.IsLoaded());
    return 0;
}
