// The object page of track editing: the rows a track piece reports through the track
// model's TrackPropertySink, put into the property tree. The tree's row kinds stay out
// of the track model; this adapter is the one place that knows both.
#pragma once

#include "editor/property_tree/property_tree.h"
#include "editor/track/chains/track_property_sink.h"

namespace tilvane {

class TreeTrackPropertySink : public TrackPropertySink {
public:
    explicit TreeTrackPropertySink(CPropertyTreeCtrl& tree) : tree_(tree) {}

    void Clear() override;
    void AddCategory(std::string_view label, std::string_view info) override;
    void AddStatic(int id, std::string_view label, std::string_view info) override;
    void AddUnitValue(int id, std::string_view label, std::string_view info, TrackQuantity quantity,
                      int displayUnit) override;
    bool Find(int id) const override;
    void SetText(int id, std::string_view text) override;
    void SetDouble(int id, double value) override;
    void SetReadOnly(int id, bool readOnly) override;

private:
    CPropertyItem* Category();

    CPropertyTreeCtrl& tree_;
};

}  // namespace tilvane
