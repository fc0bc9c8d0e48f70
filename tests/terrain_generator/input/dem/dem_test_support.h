// Shared by the USGS and MICRODEM reader tests: a temporary folder, a document with a
// prompter that records what the reader showed, and one call of a reader on bytes.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/progress.h"
#include "platform/prompts.h"
#include "terrain_generator/input/dem/dem_a_record.h"
#include "terrain_generator/input/dem/microdem_reader.h"
#include "terrain_generator/input/dem/usgs_dem_reader.h"
#include "terrain_generator/input/grid/elevation_grid.h"
#include "terrain_generator/input/grid/reader_settings.h"
#include "terrain_generator/input/grid/terrain_document.h"
#include "tests/support/temp_folder.h"

namespace dem_test {

using TempFolder = test_support::TempFolder;

enum class Format { Usgs, Microdem };

// One document that readers run against, so a merge can follow a load.
struct Session {
    // Questions are answered from `answers` in order; plain messages need no script.
    plat::ScriptedPrompter prompter{[](const std::string&) {}};
    ravok::CRavok2Doc doc{prompter};
    plat::RecordingProgress progress;
    ravok::ReaderSettings settings;
    ravok::DemARecord header;
    TempFolder folder;

    ravok::ElevationGrid& grid() { return doc.grid(); }

    // Runs the reader on `bytes` (the grid is reset first unless merging) and answers
    // the reader's result.
    int Read(Format format, const std::string& bytes, bool merge = false) {
        if (merge) {
            doc.grid().mergeMode = 1;
        } else {
            doc.OnNewDocument();
            doc.grid().isGeographic = 0;  // as a File Open leaves it
        }
        header = ravok::DemARecord{};
        const std::filesystem::path file = folder.Write("input.dem", bytes);
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(file.c_str(), "rb"),
                                                          &std::fclose);
        EXPECT_TRUE(f);
        const int result = format == Format::Usgs
                               ? ravok::ReadUsgsAsciiDem(f.get(), header, doc, progress, settings)
                               : ravok::ReadMicrodemDem(f.get(), header, doc, progress, settings);
        doc.grid().mergeMode = 0;
        return result;
    }

    std::vector<std::string> Messages() const { return prompter.MessageTexts(); }
    void ClearMessages() { shownBefore_ = prompter.MessageTexts().size(); }
    std::vector<std::string> NewMessages() const {
        const std::vector<std::string> all = prompter.MessageTexts();
        return {all.begin() + static_cast<std::ptrdiff_t>(shownBefore_), all.end()};
    }

private:
    std::size_t shownBefore_ = 0;
};

}  // namespace dem_test
