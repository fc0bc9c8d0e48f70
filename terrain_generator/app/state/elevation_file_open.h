// Choosing the elevation file that File Open reads, and the file named on the command
// line. Opening the chosen file is the document's (CRavok2Doc::OnOpenDocument).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class Prompter;
class SettingsStore;
}  // namespace plat

namespace ravok {

class CRavok2App;

inline constexpr std::string_view kOpenDemTitle = "Select DEM data";
inline constexpr std::string_view kOpenDemExtension = "DEM";
inline constexpr std::string_view kOpenDemFilter =
    "Any valid DEM data|*.XYZ;*.DEM;*.RVK;*.sdts.tar.gz;*.sdts.tar;*.tif;*.hgt|"
    "MICRODEM XYZ data|*.XYZ|MICRODEM or ASCII DEM data|*.DEM|NED Geotiff data|*.TIF|"
    "RAVOK RVK data|*.RVK|SRTM HGT data|*.hgt|SDTS DEM data|*.sdts.tar.gz;*.sdts.tar||";

// The folder part of a path with its trailing separator ("/data/n40w105.hgt" gives
// "/data/"); either separator counts. Empty when the path has none.
std::string FolderWithSeparator(std::string_view path);

// Shows the Open chooser for elevation data, starting in "dempath" (the current folder
// when none is remembered yet). On a choice remembers its folder in "dempath", stores
// it at once and answers the path; nullopt when the user cancelled.
std::optional<std::string> ChooseElevationFile(CRavok2App& app, plat::Prompter& prompter,
                                               plat::SettingsStore& store,
                                               const std::string& currentFolder);

// The file named on the command line (arguments after the program's name): the first
// argument that is not an option. Options start with '-'; a leading '/' is a path here.
std::optional<std::string> CommandLineFile(const std::vector<std::string>& arguments);

}  // namespace ravok
