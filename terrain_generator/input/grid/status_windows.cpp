/*
 * Gives a run without a display a status window that silently drops every text, bar position and
 * pump.
 */
#include "terrain_generator/input/grid/status_windows.h"

namespace ravok {
namespace {

class DiscardingProgress : public plat::Progress {
public:
    void SetText(std::string_view) override {}
    void SetPos(int) override {}
    void Pump() override {}
};

}  // namespace

std::unique_ptr<plat::Progress> SilentStatusWindows::OpenStatus(std::string_view) {
    return std::make_unique<DiscardingProgress>();
}

}  // namespace ravok
