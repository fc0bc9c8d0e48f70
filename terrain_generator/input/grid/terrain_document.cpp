#include "terrain_generator/input/grid/terrain_document.h"

#include "platform/prompts.h"

namespace ravok {
namespace {

// Gives the grid's memory back, not only its samples (`= {}` would assign an empty
// initializer list and keep up to a gigabyte while the next file's grid is made).
void ReleaseSamples(ElevationGrid& grid) {
    std::vector<float>().swap(grid.samples);
}

}  // namespace

CRavok2Doc::CRavok2Doc(plat::Prompter& prompter) : prompter_(prompter) {}

bool CRavok2Doc::OnNewDocument() {
    grid_.utmZone = -1;
    grid_.hemisphere = 'N';
    grid_.columns = 0;
    grid_.rows = 0;
    grid_.viewScale = 1.0;
    grid_.isGeographic = 1;
    ReleaseSamples(grid_);
    grid_.mergeMode = 0;
    SetModified(false);
    return true;
}

void CRavok2Doc::SetModified(bool modified) {
    modified_ = modified;
    if (modifiedListener_) modifiedListener_(modified_);
}

bool CRavok2Doc::OnOpenDocument(const std::string& path) {
    const LoadOutcome outcome = OpenDocument(path);
    return outcome == LoadOutcome::Loaded || outcome == LoadOutcome::Failed;
}

LoadOutcome CRavok2Doc::OpenDocument(const std::string& path) {
    grid_.columns = 0;
    grid_.rows = 0;
    grid_.viewScale = 1.0;
    grid_.isGeographic = 0;
    grid_.utmZone = -1;
    ReleaseSamples(grid_);
    // Readers that carry no hemisphere never set one, so an earlier southern file
    // would otherwise relabel this one's northings.
    grid_.hemisphere = 'N';
    grid_.maxElevation = -32768.0f;
    grid_.minElevation = 32768.0f;
    SetModified(false);

    const LoadOutcome outcome = Load(path);
    if (outcome == LoadOutcome::Failed) prompter_.Message(kMsgLoadFailed);
    return outcome;
}

LoadOutcome CRavok2Doc::MergeElevationFile(const std::string& path) {
    grid_.mergeMode = 1;
    const LoadOutcome outcome = Load(path);
    if (outcome == LoadOutcome::Failed) prompter_.Message(kMsgMergeFailed);
    // Merging several files is real work that only Save As keeps.
    if (outcome == LoadOutcome::Loaded) SetModified(true);
    return outcome;
}

LoadOutcome CRavok2Doc::Load(const std::string& path) {
    if (!loader_) return LoadOutcome::Failed;
    return loader_(*this, path);
}

}  // namespace ravok
