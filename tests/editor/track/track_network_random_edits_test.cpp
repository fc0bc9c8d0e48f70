// Random sequences of the edits the map view allows, each step checked: whatever a
// person lays, drags, sizes, toggles and deletes, in whatever order, the network stays
// sound and every chain stays joined end to end. Each sequence is seeded, so a failing
// one is named and can be replayed alone.
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/track/spline_piece.h"
#include "editor/track/tangent_piece.h"
#include "editor/track/track_network.h"

#include "support/network_fixture.h"

namespace tilvane {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSequences = 200;
constexpr int kStepsPerSequence = 30;
// Beyond this many pieces a sequence only edits, deletes and drags.
constexpr int kPieceLimit = 120;
// The shapes of the test table a person can lay (switches, a three-way, a double
// straight), and those whose main route starts straight, which the autoslide menu offers.
constexpr int kLayableShapes[] = {0, 1, 2, 5};
constexpr int kAutoslideShapes[] = {0, 5};

bool Is(const CTrackPiece* p, int bit) {
    return p != nullptr && (p->GetKind() & bit) != 0;
}

// The edits, as the map view's menu, drags, tool bar and property page reach them.
enum class Edit {
    Select,
    PlaceTangent,
    PlaceCurve,
    PlaceSpline,
    PlaceShape,
    PlaceAutoslide,
    PlaceParallel,
    Delete,
    Toggle,
    Reproject,
    AddControlPoint,
    MoveControlPoint,
    MovePiece,
    AimPiece,
    BendCurve,
    DragPreviousEnd,
    SlideShape,
    TypeLength,
    TypeRadius,
    TypeAngle,
    TypeToolBarSize,
    Count
};

const char* Name(Edit e) {
    static const char* const names[] = {
        "select",       "place tangent",   "place curve",       "place spline",
        "place shape",  "place autoslide", "place parallel",    "delete",
        "toggle",       "reproject",       "add control point", "move control point",
        "move piece",   "aim piece",       "bend curve",        "drag previous end",
        "slide shape",  "type length",     "type radius",       "type angle",
        "tool bar size"};
    return names[int(e)];
}

class Sequence : public test_support::NetworkFixture {
public:
    explicit Sequence(std::uint32_t seed) : random_(seed) {}

    // Runs the steps; the first fault found, in words, or empty.
    std::string Run() {
        for (int step = 0; step < kStepsPerSequence; ++step) {
            const std::string done = Step();
            log_ << "  " << step << ": " << done << "\n";
            const std::vector<std::string> faults =
                test_support::TrackNetworkFaults(net.chains, net.nodes);
            if (!faults.empty()) {
                std::ostringstream s;
                s << log_.str() << "  -> " << faults.front();
                if (faults.size() > 1) s << " (and " << faults.size() - 1 << " more)";
                return s.str();
            }
        }
        return {};
    }

private:
    std::mt19937 random_;
    CTrackPiece* selected_ = nullptr;
    std::ostringstream log_;

    double Uniform(double low, double high) {
        return low + (high - low) * (double(random_()) / 4294967296.0);
    }
    int Below(int n) { return int(random_() % std::uint32_t(n)); }
    bool Chance(double p) { return Uniform(0, 1) < p; }

    std::vector<CTrackPiece*> Pieces() const {
        std::vector<CTrackPiece*> all;
        for (CTrackChain* c = net.chains; c != nullptr; c = c->next)
            for (CTrackPiece* p = c->firstPiece; p != nullptr; p = p->next) all.push_back(p);
        return all;
    }

    void Select(CTrackPiece* p) {
        if (selected_ != nullptr) selected_->SetSelectionState(kSelectionNone);
        selected_ = p;
        if (p != nullptr) p->SetSelectionState(kSelectionSelected);
    }

    // A point a click could land on: ahead of the selected piece's free end, or
    // anywhere near the origin with nothing selected.
    Vec3 Click() {
        if (selected_ == nullptr) return {Uniform(-300, 300), 0, Uniform(-300, 300)};
        Vec3 from = selected_->start;
        double heading = selected_->orientation.y;
        if (net.FreeEndState(selected_) == 2 && selected_->GetLength() <= kOpenEndedLimit) {
            Vec3 o;
            selected_->GetEnd(from, o);
            heading = o.y;
        }
        const Vec3 ahead =
            CTrackPiece::PlaceLocal(from, {0, heading, 0}, {Uniform(-3, 3), 0, Uniform(10, 200)});
        return {ahead.x, 0, ahead.z};
    }

    bool FreeEnd() const { return selected_ != nullptr && net.FreeEndState(selected_) != 0; }

    bool Enabled(Edit e) const {
        CTrackPiece* s = selected_;
        const bool tangent = Is(s, kKindBitTangent);
        const bool curve = Is(s, kKindBitCurve);
        TrackSectionInfo info;
        if (s != nullptr) s->GetSectionInfo(info);
        switch (e) {
        case Edit::Select:
            return true;
        case Edit::PlaceTangent:
            return s == nullptr || (FreeEnd() && !tangent);
        case Edit::PlaceCurve:
        case Edit::PlaceSpline:
        case Edit::PlaceShape:
            return s == nullptr || FreeEnd();
        case Edit::PlaceAutoslide:
            return tangent;
        case Edit::PlaceParallel:
            return (tangent || curve) && s->GetMaster() == nullptr;
        case Edit::Delete:
            return s != nullptr;
        case Edit::Toggle:
            return s != nullptr && net.CountGroupLinks(s) != -1;
        case Edit::Reproject:
            return s != nullptr && net.NextPieceThrough(s) == nullptr &&
                   ((tangent && s->GetLength() < kOpenEndedLimit) || (curve && s->GetRadius() > 0));
        case Edit::AddControlPoint:
        case Edit::MoveControlPoint:
            return Is(s, kKindBitSpline);
        case Edit::MovePiece:
        case Edit::AimPiece: {
            if (s == nullptr || net.FindChainOfPiece(s)->firstPiece != s || net.IsStartConnected(s))
                return false;
            return e == Edit::MovePiece || tangent || Is(s, kKindBitMstsShape);
        }
        case Edit::BendCurve:
            return curve && s->GetMaster() == nullptr;
        case Edit::DragPreviousEnd:
            return s != nullptr && s->GetMaster() == nullptr && Is(s->previous, kKindBitTangent) &&
                   !net.CanToggle(s);
        case Edit::SlideShape:
            return s != nullptr && net.CanToggle(s);
        case Edit::TypeLength:
            return s != nullptr && info.lengthState == 2;
        case Edit::TypeRadius:
            return s != nullptr && info.radiusState == 2;
        case Edit::TypeAngle:
            return s != nullptr && info.angleState == 2;
        case Edit::TypeToolBarSize:
            return s != nullptr && (info.lengthState == 2 || info.radiusState == 2);
        case Edit::Count:
            break;
        }
        return false;
    }

    // The placing commands select what they laid, as the map view does.
    std::string Placed(CTrackPiece* p, const char* what) {
        if (p != nullptr) Select(p);
        return std::string(what) + (p != nullptr ? "" : " (refused)");
    }

    std::string Step() {
        const std::vector<CTrackPiece*> pieces = Pieces();
        const bool crowded = int(pieces.size()) > kPieceLimit;
        for (int attempt = 0; attempt < 50; ++attempt) {
            const Edit e = Edit(Below(int(Edit::Count)));
            if (crowded && e >= Edit::PlaceTangent && e <= Edit::PlaceParallel) continue;
            if (!Enabled(e)) continue;
            return Apply(e, pieces);
        }
        Select(nullptr);
        return "deselect";
    }

    std::string Apply(Edit e, const std::vector<CTrackPiece*>& pieces) {
        std::ostringstream what;
        what << Name(e);
        CTrackPiece* s = selected_;
        switch (e) {
        case Edit::Select: {
            if (pieces.empty() || Chance(0.1)) {
                Select(nullptr);
                return "deselect";
            }
            const int i = Below(int(pieces.size()));
            Select(pieces[std::size_t(i)]);
            what << " piece " << i;
            return what.str();
        }
        case Edit::PlaceTangent:
            return Placed(net.PlaceTangent(s, Click()), "place tangent");
        case Edit::PlaceCurve:
            return Placed(net.PlaceCurve(s, Click()), "place curve");
        case Edit::PlaceSpline:
            return Placed(net.PlaceSpline(s, Click()), "place spline");
        case Edit::PlaceShape: {
            const int k = kLayableShapes[Below(4)];
            what << " " << k;
            return Placed(net.PlaceShape(s, Click(), k), what.str().c_str());
        }
        case Edit::PlaceAutoslide: {
            const int k = kAutoslideShapes[Below(2)];
            const Vec3 at = CTrackPiece::PlaceLocal(
                s->start, s->orientation, {0, 0, Uniform(0, std::min(s->GetLength(), 300.0))});
            what << " " << k;
            return Placed(net.PlaceAutoslide(s, {at.x, 0, at.z}, k), what.str().c_str());
        }
        case Edit::PlaceParallel: {
            ParallelTrackParams request{1 + Below(2), Below(2), 4.985, 1 + Below(2)};
            what << " count " << request.count << " side " << request.side << " scope "
                 << request.scope;
            net.PlaceParallelTracks(s, request);
            return what.str();
        }
        case Edit::Delete:
            Select(nullptr);
            net.DeletePiece(s);
            return what.str();
        case Edit::Toggle:
            net.Toggle(s);
            return what.str();
        case Edit::Reproject:
            net.Reproject(s);
            return what.str();
        case Edit::AddControlPoint:
            net.AddControlPoints(s);
            return what.str();
        case Edit::MoveControlPoint: {
            const int count = static_cast<CSplinePiece*>(s)->ControlPointCount();
            const int index = 1 + Below(count);
            what << " " << index;
            for (int i = 0, n = 1 + Below(4); i < n; ++i)
                net.MoveControlPoint(s, {Uniform(-20, 20), 0, Uniform(-20, 20)}, index);
            return what.str();
        }
        case Edit::MovePiece:
            for (int i = 0, n = 1 + Below(4); i < n; ++i)
                net.MovePiece(s, {Uniform(-20, 20), 0, Uniform(-20, 20)});
            return what.str();
        case Edit::AimPiece:
            for (int i = 0, n = 1 + Below(4); i < n; ++i)
                net.AimPiece(s, s->start.x + Uniform(-100, 100), s->start.z + Uniform(-100, 100));
            return what.str();
        case Edit::BendCurve:
            for (int i = 0, n = 1 + Below(4); i < n; ++i)
                net.AdjustCurve(s, Chance(0.5) ? Uniform(-20, 20) : 0,
                                Chance(0.5) ? Uniform(-0.1, 0.1) : 0);
            return what.str();
        case Edit::DragPreviousEnd: {
            const unsigned flags = Chance(0.5) ? kDragNoSnap : 0;
            for (int i = 0, n = 1 + Below(4); i < n; ++i)
                net.DragPreviousEnd(
                    s, {s->start.x + Uniform(-10, 10), s->start.z + Uniform(-10, 10)}, flags);
            return what.str();
        }
        case Edit::SlideShape: {
            const unsigned flags = Chance(0.5) ? kDragNoSnap : 0;
            for (int i = 0, n = 1 + Below(4); i < n; ++i)
                net.SlideShape(s, {s->start.x + Uniform(-30, 30), s->start.z + Uniform(-30, 30)},
                               flags);
            return what.str();
        }
        case Edit::TypeLength: {
            const double v = Uniform(5, 300);
            what << " " << v;
            net.SetPieceLength(s, v);
            return what.str();
        }
        case Edit::TypeRadius: {
            const double v = Uniform(50, 1000);
            what << " " << v;
            net.SetCurveRadius(s, v);
            return what.str();
        }
        case Edit::TypeAngle: {
            const double v = Uniform(0.05, 1.5);
            what << " " << v;
            net.SetCurveAngle(s, v);
            return what.str();
        }
        case Edit::TypeToolBarSize: {
            TrackSectionInfo size;
            size.length = Uniform(5, 300);
            size.radius = Uniform(50, 1000);
            size.angle = Uniform(0.05, 1.5);
            what << " " << size.length << " " << size.radius << " " << size.angle;
            net.SetPieceSize(s, size);
            return what.str();
        }
        case Edit::Count:
            break;
        }
        return what.str();
    }
};

TEST(TrackRandomEdits, EverySequenceOfEditsKeepsTheNetworkSoundAndJoined) {
    std::vector<std::uint32_t> failed;
    std::string first;
    for (std::uint32_t seed = 1; seed <= kSequences; ++seed) {
        Sequence sequence(seed);
        const std::string fault = sequence.Run();
        if (fault.empty()) continue;
        failed.push_back(seed);
        if (first.empty()) first = "seed " + std::to_string(seed) + ":\n" + fault;
    }
    std::ostringstream seeds;
    for (std::uint32_t s : failed) seeds << " " << s;
    EXPECT_TRUE(failed.empty()) << failed.size() << " sequences failed:" << seeds.str() << "\n"
                                << first;
}

}  // namespace
}  // namespace tilvane
