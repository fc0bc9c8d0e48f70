// make-demo-msts DIR: writes the demo MSTS installation into DIR, so a new user sees a
// real route at once.
//
// Running it again rebuilds the demo cleanly. A folder that holds anything else is never
// touched: only a missing or empty folder, or one that carries this tool's stamp file,
// is (re)built. The new installation is assembled beside DIR and then swapped in, so an
// interrupted run never leaves half a demo behind under DIR's name.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "tools/fixtures/installation/demo_elevation.h"
#include "tools/fixtures/installation/msts_installation.h"

namespace fs = std::filesystem;

namespace {

constexpr char kStampName[] = ".make-demo-msts";
constexpr char kStampText[] = "Demo MSTS installation made by make-demo-msts.\n";
// Elevation data of the demo landscape for the terrain generator to read.
constexpr char kElevationFile[] = "Elevation/demo_urseren.rvk";

int Fail(const std::string& message) {
    std::fprintf(stderr, "make-demo-msts: %s\n", message.c_str());
    return 1;
}

// A fresh, empty folder beside `dir` whose name starts with dir's name and `tag`.
bool MakeSiblingFolder(const fs::path& dir, const std::string& tag, fs::path& made) {
    auto folder = plat::MakeUniqueFolder(dir.parent_path(), dir.filename().string() + tag + "-");
    if (!folder) return false;
    made = std::move(*folder);
    return true;
}

bool IsOurs(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / kStampName, ec);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: make-demo-msts DIR\n");
        return 2;
    }
    std::error_code ec;
    fs::path dir = fs::absolute(argv[1], ec).lexically_normal();
    if (dir.has_parent_path() && dir.filename().empty()) dir = dir.parent_path();
    if (ec || dir == dir.root_path()) return Fail(std::string("cannot use ") + argv[1]);

    const bool exists = fs::exists(fs::symlink_status(dir, ec));
    if (exists) {
        if (!fs::is_directory(fs::symlink_status(dir, ec)))
            return Fail(dir.string() + " exists and is not a folder");
        const bool empty = fs::is_empty(dir, ec);
        if (ec) return Fail("cannot read " + dir.string() + ": " + ec.message());
        if (!empty && !IsOurs(dir))
            return Fail(dir.string() +
                        " is not empty and was not made by make-demo-msts; it is left untouched. "
                        "Choose a new or empty folder.");
    }

    // The converter is built beside this program; the demo gets its own copy at the place
    // where the editor looks for MSTS's converter.
    fs::path converter = fs::read_symlink("/proc/self/exe", ec).parent_path() / "makeace";
    if (ec || !fs::is_regular_file(converter))
        return Fail("cannot find the converter makeace beside this program");

    fs::create_directories(dir.parent_path(), ec);
    fs::path building;
    if (!MakeSiblingFolder(dir, ".building", building))
        return Fail("cannot create a working folder beside " + dir.string());

    fixtures::InstallationOptions options = fixtures::DemoInstallationOptions();
    options.converter = converter;
    fixtures::Installation installation;
    std::string error;
    bool built = fixtures::BuildInstallation(building, options, installation, error) &&
                 fixtures::WriteDemoElevationFile(installation, building / kElevationFile, error);
    if (built) {
        std::ofstream stamp(building / kStampName);
        stamp << kStampText;
        stamp.close();
        if (!stamp) {
            built = false;
            error = "cannot write " + (building / kStampName).string();
        }
    }
    if (!built) {
        fs::remove_all(building, ec);
        return Fail(error);
    }

    // Swap: the old demo moves aside, the new one takes its name, the old one goes.
    fs::path old;
    if (exists) {
        if (!MakeSiblingFolder(dir, ".old", old) || !plat::RenameReplacing(dir, old)) {
            if (!old.empty()) fs::remove(old, ec);
            fs::remove_all(building, ec);
            return Fail("cannot move the previous demo in " + dir.string() + " aside");
        }
    }
    if (!plat::RenameReplacing(building, dir)) {
        if (!old.empty()) plat::RenameReplacing(old, dir);
        fs::remove_all(building, ec);
        return Fail("cannot move the new demo into " + dir.string());
    }
    if (!old.empty()) fs::remove_all(old, ec);

    std::printf(
        "Demo MSTS installation with route \"%s\" (%zu tiles, %zu distant-mountain tiles) "
        "written to %s\n",
        options.routeName.c_str(), installation.tiles.size(), installation.distantTiles.size(),
        dir.c_str());
    return 0;
}
