// Random sequences of the edits the map view allows, for the tests that check that
// whatever a person lays, drags, sizes, toggles and deletes, in whatever order, the
// network stays sound, every chain stays joined end to end, and each edit moves only
// what it touches. The network's checker runs after every step; a sequence is seeded,
// so a failing one is named and its steps can be replayed. How often each edit is drawn is the
// caller's choice: an even mix, or one leaning on parallel tracks, switches at chain ends, Toggle
// and the masters' moves and deletes.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "editor/track/network/track_network.h"
#include "editor/track/pieces/spline_piece.h"
#include "editor/track/pieces/tangent_piece.h"

#include "network_fixture.h"

namespace test_support {

// The edits, as the map view's menu, drags, tool bar and property page reach them.
enum class RandomEdit {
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
    // Clicks that pick what the mixes lean on: a member of a group of parallel tracks
    // (master or parallel), the last piece of a chain (where a switch is laid), the
    // first piece of a chain (which the drags move and aim), and a curve that is no
    // parallel track (which the bending drag bends).
    SelectGroupMember,
    SelectChainEnd,
    SelectChainStart,
    SelectCurve,
    Count
};

inline const char* RandomEditName(RandomEdit e) {
    static const char* const names[] = {
        "select",        "place tangent",     "place curve",        "place spline",
        "place shape",   "place autoslide",   "place parallel",     "delete",
        "toggle",        "reproject",         "add control point",  "move control point",
        "move piece",    "aim piece",         "bend curve",         "drag previous end",
        "slide shape",   "type length",       "type radius",        "type angle",
        "tool bar size", "select in a group", "select a chain end", "select a chain start",
        "select a curve"};
    return names[int(RandomEdit::Count) > int(e) ? int(e) : 0];
}

using RandomEditWeights = std::array<double, std::size_t(RandomEdit::Count)>;

// Every edit of the menus, drags and bars alike; no leaning selections.
inline RandomEditWeights EvenEditMix() {
    RandomEditWeights w{};
    w.fill(1.0);
    w[std::size_t(RandomEdit::SelectGroupMember)] = 0;
    w[std::size_t(RandomEdit::SelectChainEnd)] = 0;
    w[std::size_t(RandomEdit::SelectChainStart)] = 0;
    w[std::size_t(RandomEdit::SelectCurve)] = 0;
    return w;
}

// Leaning on parallel tracks, switches at chain ends, Toggle, and moves and deletes of
// masters; the other edits stay in the mix.
inline RandomEditWeights ParallelEditMix() {
    RandomEditWeights w = EvenEditMix();
    auto set = [&](RandomEdit e, double v) { w[std::size_t(e)] = v; };
    set(RandomEdit::PlaceParallel, 4);
    set(RandomEdit::PlaceShape, 3);
    set(RandomEdit::PlaceAutoslide, 2);
    set(RandomEdit::Toggle, 4);
    set(RandomEdit::MovePiece, 4);
    set(RandomEdit::AimPiece, 2);
    set(RandomEdit::Delete, 3);
    set(RandomEdit::TypeLength, 2);
    set(RandomEdit::TypeRadius, 2);
    set(RandomEdit::SelectGroupMember, 5);
    set(RandomEdit::SelectChainEnd, 3);
    set(RandomEdit::SelectChainStart, 4);
    return w;
}

// Leaning on curves with parallel tracks, deletes of masters and of parallels, and the
// two edits that must not move what they do not touch: Reproject of any member of a
// group, and the bend of a curve (a freed parallel among them); the other edits stay in
// the mix.
inline RandomEditWeights ReprojectAndBendMix() {
    RandomEditWeights w = EvenEditMix();
    auto set = [&](RandomEdit e, double v) { w[std::size_t(e)] = v; };
    set(RandomEdit::PlaceCurve, 6);
    set(RandomEdit::PlaceParallel, 5);
    set(RandomEdit::Delete, 4);
    set(RandomEdit::Reproject, 0.5);
    set(RandomEdit::BendCurve, 6);
    set(RandomEdit::SelectGroupMember, 3);
    set(RandomEdit::SelectChainEnd, 2);
    set(RandomEdit::SelectCurve, 4);
    return w;
}

class RandomEditSequence : public NetworkFixture {
public:
    // Beyond this many pieces a sequence only edits, deletes and drags.
    static constexpr int kPieceLimit = 120;

    RandomEditSequence(std::uint32_t seed, const RandomEditWeights& weights)
        : random_(seed), weights_(weights) {}

    // Runs the steps; the steps done and the first fault found, in words, or empty.
    std::string Run(int steps) {
        for (int step = 0; step < steps; ++step) {
            touched_.clear();
            reachBefore_.clear();
            reach_ = Reach::GroupAndTrackAfter;
            const PiecePlaces before = RecordPlaces(net.chains);
            const std::string done = Step();
            log_ << "  " << step << ": " << done << "\n";
            std::vector<std::string> faults = TrackNetworkFaults(net.chains, net.nodes);
            if (faults.empty()) {
                std::set<const tilvane::CTrackPiece*> reached = Reached(net, touched_, reach_);
                reached.insert(reachBefore_.begin(), reachBefore_.end());
                faults = MovedUnreached(before, net.chains, reached);
            }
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
    static constexpr double kPi = 3.14159265358979323846;
    // The shapes of the test table a person can lay (switches, a three-way, a double
    // straight), and those whose main route starts straight, which the autoslide menu
    // offers.
    static constexpr int kLayableShapes[] = {0, 1, 2, 5};
    static constexpr int kAutoslideShapes[] = {0, 5};

    std::mt19937 random_;
    RandomEditWeights weights_;
    tilvane::CTrackPiece* selected_ = nullptr;
    std::ostringstream log_;
    // What the step's edit touches, and how far that reaches (before the edit, and
    // again after it).
    std::vector<tilvane::CTrackPiece*> touched_;
    Reach reach_ = Reach::GroupAndTrackAfter;
    std::set<const tilvane::CTrackPiece*> reachBefore_;

    // Names what the edit about to be made touches.
    void Touch(std::vector<tilvane::CTrackPiece*> pieces, Reach reach = Reach::GroupAndTrackAfter) {
        pieces.erase(std::remove(pieces.begin(), pieces.end(), nullptr), pieces.end());
        touched_ = std::move(pieces);
        reach_ = reach;
        reachBefore_ = Reached(net, touched_, reach_);
    }

    static bool Is(const tilvane::CTrackPiece* p, int bit) {
        return p != nullptr && (p->GetKind() & bit) != 0;
    }

    double Uniform(double low, double high) {
        return low + (high - low) * (double(random_()) / 4294967296.0);
    }
    int Below(int n) { return int(random_() % std::uint32_t(n)); }
    bool Chance(double p) { return Uniform(0, 1) < p; }

    std::vector<tilvane::CTrackPiece*> Pieces() const {
        std::vector<tilvane::CTrackPiece*> all;
        for (tilvane::CTrackChain* c = net.chains; c != nullptr; c = c->next)
            for (tilvane::CTrackPiece* p = c->firstPiece; p != nullptr; p = p->next)
                all.push_back(p);
        return all;
    }

    void Select(tilvane::CTrackPiece* p) {
        if (selected_ != nullptr) selected_->SetSelectionState(tilvane::kSelectionNone);
        selected_ = p;
        if (p != nullptr) p->SetSelectionState(tilvane::kSelectionSelected);
    }

    // A point a click could land on: ahead of the selected piece's free end, or
    // anywhere near the origin with nothing selected.
    tilvane::Vec3 Click() {
        using tilvane::Vec3;
        if (selected_ == nullptr) return {Uniform(-300, 300), 0, Uniform(-300, 300)};
        Vec3 from = selected_->start;
        double heading = selected_->orientation.y;
        if (net.FreeEndState(selected_) == 2 &&
            selected_->GetLength() <= tilvane::kOpenEndedLimit) {
            Vec3 o;
            selected_->GetEnd(from, o);
            heading = o.y;
        }
        const Vec3 ahead = tilvane::CTrackPiece::PlaceLocal(from, {0, heading, 0},
                                                            {Uniform(-3, 3), 0, Uniform(10, 200)});
        return {ahead.x, 0, ahead.z};
    }

    bool FreeEnd() const { return selected_ != nullptr && net.FreeEndState(selected_) != 0; }

    bool Enabled(RandomEdit e) const {
        using namespace tilvane;
        CTrackPiece* s = selected_;
        const bool tangent = Is(s, kKindBitTangent);
        const bool curve = Is(s, kKindBitCurve);
        TrackSectionInfo info;
        if (s != nullptr) s->GetSectionInfo(info);
        switch (e) {
        case RandomEdit::Select:
        case RandomEdit::SelectGroupMember:
        case RandomEdit::SelectChainEnd:
        case RandomEdit::SelectChainStart:
        case RandomEdit::SelectCurve:
            return true;
        case RandomEdit::PlaceTangent:
            return s == nullptr || (FreeEnd() && !tangent);
        case RandomEdit::PlaceCurve:
        case RandomEdit::PlaceSpline:
        case RandomEdit::PlaceShape:
            return s == nullptr || FreeEnd();
        case RandomEdit::PlaceAutoslide:
            return tangent;
        case RandomEdit::PlaceParallel:
            return (tangent || curve) && s->GetMaster() == nullptr;
        case RandomEdit::Delete:
            return s != nullptr;
        case RandomEdit::Toggle:
            return s != nullptr && net.CountGroupLinks(s) != -1;
        case RandomEdit::Reproject:
            return s != nullptr && net.NextPieceThrough(s) == nullptr &&
                   ((tangent && s->GetLength() < kOpenEndedLimit) || (curve && s->GetRadius() > 0));
        case RandomEdit::AddControlPoint:
        case RandomEdit::MoveControlPoint:
            return Is(s, kKindBitSpline);
        case RandomEdit::MovePiece:
        case RandomEdit::AimPiece: {
            if (s == nullptr || net.FindChainOfPiece(s)->firstPiece != s || net.IsStartConnected(s))
                return false;
            return e == RandomEdit::MovePiece || tangent || Is(s, kKindBitMstsShape);
        }
        case RandomEdit::BendCurve:
            return curve && s->GetMaster() == nullptr;
        case RandomEdit::DragPreviousEnd:
            return s != nullptr && s->GetMaster() == nullptr && Is(s->previous, kKindBitTangent) &&
                   !net.CanToggle(s);
        case RandomEdit::SlideShape:
            return s != nullptr && net.CanToggle(s);
        case RandomEdit::TypeLength:
            return s != nullptr && info.lengthState == 2;
        case RandomEdit::TypeRadius:
            return s != nullptr && info.radiusState == 2;
        case RandomEdit::TypeAngle:
            return s != nullptr && info.angleState == 2;
        case RandomEdit::TypeToolBarSize:
            return s != nullptr && (info.lengthState == 2 || info.radiusState == 2);
        case RandomEdit::Count:
            break;
        }
        return false;
    }

    // The placing commands select what they laid, as the map view does.
    std::string Placed(tilvane::CTrackPiece* p, const std::string& what) {
        if (p != nullptr) Select(p);
        return what + (p != nullptr ? "" : " (refused)");
    }

    RandomEdit Draw() {
        double total = 0;
        for (double w : weights_) total += w;
        double at = Uniform(0, total);
        for (std::size_t i = 0; i < weights_.size(); ++i) {
            if (at < weights_[i]) return RandomEdit(i);
            at -= weights_[i];
        }
        return RandomEdit::Select;
    }

    std::string Step() {
        const std::vector<tilvane::CTrackPiece*> pieces = Pieces();
        const bool crowded = int(pieces.size()) > kPieceLimit;
        for (int attempt = 0; attempt < 50; ++attempt) {
            const RandomEdit e = Draw();
            if (crowded && e >= RandomEdit::PlaceTangent && e <= RandomEdit::PlaceParallel)
                continue;
            if (!Enabled(e)) continue;
            return Apply(e, pieces);
        }
        Select(nullptr);
        return "deselect";
    }

    std::string SelectAmong(const std::vector<tilvane::CTrackPiece*>& pieces,
                            const std::vector<tilvane::CTrackPiece*>& among, const char* what) {
        if (among.empty()) return "select (none to pick)";
        tilvane::CTrackPiece* p = among[std::size_t(Below(int(among.size())))];
        Select(p);
        const auto i = std::find(pieces.begin(), pieces.end(), p) - pieces.begin();
        return std::string(what) + " piece " + std::to_string(i);
    }

    std::string Apply(RandomEdit e, const std::vector<tilvane::CTrackPiece*>& pieces) {
        using namespace tilvane;
        std::ostringstream what;
        what << RandomEditName(e);
        CTrackPiece* s = selected_;
        switch (e) {
        case RandomEdit::Select: {
            if (pieces.empty() || Chance(0.1)) {
                Select(nullptr);
                return "deselect";
            }
            const int i = Below(int(pieces.size()));
            Select(pieces[std::size_t(i)]);
            what << " piece " << i;
            return what.str();
        }
        case RandomEdit::SelectGroupMember: {
            std::vector<CTrackPiece*> among;
            for (CTrackPiece* p : pieces)
                if ((Is(p, kKindBitTangent) || Is(p, kKindBitCurve)) &&
                    (p->GetMaster() != nullptr || !p->GetSlaves().empty()))
                    among.push_back(p);
            return SelectAmong(pieces, among, "select in a group");
        }
        case RandomEdit::SelectChainEnd: {
            std::vector<CTrackPiece*> among;
            for (CTrackPiece* p : pieces)
                if (p->next == nullptr && net.FreeEndState(p) == 2) among.push_back(p);
            return SelectAmong(pieces, among, "select a chain end");
        }
        case RandomEdit::SelectChainStart: {
            std::vector<CTrackPiece*> among;
            for (CTrackChain* c = net.chains; c != nullptr; c = c->next)
                if (c->firstPiece != nullptr && c->fromDatabase == 0)
                    among.push_back(c->firstPiece);
            return SelectAmong(pieces, among, "select a chain start");
        }
        case RandomEdit::SelectCurve: {
            std::vector<CTrackPiece*> among;
            for (CTrackPiece* p : pieces)
                if (Is(p, kKindBitCurve) && p->GetMaster() == nullptr) among.push_back(p);
            return SelectAmong(pieces, among, "select a curve");
        }
        case RandomEdit::PlaceTangent:
            Touch({s});
            return Placed(net.PlaceTangent(s, Click()), "place tangent");
        case RandomEdit::PlaceCurve:
            Touch({s});
            return Placed(net.PlaceCurve(s, Click()), "place curve");
        case RandomEdit::PlaceSpline:
            Touch({s});
            return Placed(net.PlaceSpline(s, Click()), "place spline");
        case RandomEdit::PlaceShape: {
            Touch({s});
            const int k = kLayableShapes[Below(4)];
            what << " " << k;
            return Placed(net.PlaceShape(s, Click(), k), what.str());
        }
        case RandomEdit::PlaceAutoslide: {
            Touch({s});
            const int k = kAutoslideShapes[Below(2)];
            const Vec3 at = CTrackPiece::PlaceLocal(
                s->start, s->orientation, {0, 0, Uniform(0, std::min(s->GetLength(), 300.0))});
            what << " " << k;
            return Placed(net.PlaceAutoslide(s, {at.x, 0, at.z}, k), what.str());
        }
        case RandomEdit::PlaceParallel: {
            // The new tracks join the free ends of the track before the piece.
            Touch({s, net.PreviousPieceThrough(s)});
            ParallelTrackParams request{1 + Below(3), Below(2), 4.985, 1 + Below(2)};
            what << " count " << request.count << " side " << request.side << " scope "
                 << request.scope;
            net.PlaceParallelTracks(s, request);
            return what.str();
        }
        case RandomEdit::Delete: {
            // The tangents on both sides of a straight switch merge: the one before it
            // grows. A switch's other path deletes the whole switch.
            std::vector<CTrackPiece*> touched;
            if (Is(s, kKindBitMstsShape)) {
                for (CTrackPiece* m : GroupMembers(*s))
                    touched.push_back(net.PreviousPieceThrough(m));
            } else {
                touched.push_back(net.PreviousPieceThrough(s));
            }
            Touch(touched);
            Select(nullptr);
            net.DeletePiece(s);
            return what.str();
        }
        case RandomEdit::Toggle: {
            // A switch turns about the member it hangs by, and is laid on from the
            // track before it.
            std::vector<CTrackPiece*> touched;
            for (CTrackPiece* m : GroupMembers(*s)) {
                touched.push_back(m);
                touched.push_back(net.PreviousPieceThrough(m));
            }
            Touch(touched);
            net.Toggle(s);
            return what.str();
        }
        case RandomEdit::Reproject:
            // Its end goes 100 km away: nothing may be joined after any member.
            Touch({s}, Reach::GroupOnly);
            net.Reproject(s);
            return what.str();
        case RandomEdit::AddControlPoint:
            Touch({s});
            net.AddControlPoints(s);
            return what.str();
        case RandomEdit::MoveControlPoint: {
            Touch({s});
            const int count = static_cast<CSplinePiece*>(s)->ControlPointCount();
            const int index = 1 + Below(count);
            what << " " << index;
            for (int i = 0, n = 1 + Below(4); i < n; ++i)
                net.MoveControlPoint(s, {Uniform(-20, 20), 0, Uniform(-20, 20)}, index);
            return what.str();
        }
        case RandomEdit::MovePiece:
            Touch({s});
            for (int i = 0, n = 1 + Below(4); i < n; ++i)
                net.MovePiece(s, {Uniform(-20, 20), 0, Uniform(-20, 20)});
            return what.str();
        case RandomEdit::AimPiece:
            Touch({s});
            for (int i = 0, n = 1 + Below(4); i < n; ++i)
                net.AimPiece(s, s->start.x + Uniform(-100, 100), s->start.z + Uniform(-100, 100));
            return what.str();
        case RandomEdit::BendCurve:
            Touch({s});
            for (int i = 0, n = 1 + Below(4); i < n; ++i)
                net.AdjustCurve(s, Chance(0.5) ? Uniform(-20, 20) : 0,
                                Chance(0.5) ? Uniform(-0.1, 0.1) : 0);
            return what.str();
        case RandomEdit::DragPreviousEnd: {
            // The piece before it, and the tangents before its group's other members.
            std::vector<CTrackPiece*> touched;
            for (CTrackPiece* m : GroupMembers(*s)) touched.push_back(m->previous);
            Touch(touched);
            const unsigned flags = Chance(0.5) ? kDragNoSnap : 0;
            for (int i = 0, n = 1 + Below(4); i < n; ++i)
                net.DragPreviousEnd(
                    s, {s->start.x + Uniform(-10, 10), s->start.z + Uniform(-10, 10)}, flags);
            return what.str();
        }
        case RandomEdit::SlideShape: {
            CTrackPiece* route = s->GetPathPiece();
            Touch({s, route != nullptr ? net.PreviousPieceThrough(route) : nullptr,
                   route != nullptr ? net.NextPieceThrough(route) : nullptr});
            const unsigned flags = Chance(0.5) ? kDragNoSnap : 0;
            for (int i = 0, n = 1 + Below(4); i < n; ++i)
                net.SlideShape(s, {s->start.x + Uniform(-30, 30), s->start.z + Uniform(-30, 30)},
                               flags);
            return what.str();
        }
        case RandomEdit::TypeLength: {
            Touch({s});
            const double v = Uniform(5, 300);
            what << " " << v;
            net.SetPieceLength(s, v);
            return what.str();
        }
        case RandomEdit::TypeRadius: {
            Touch({s});
            const double v = Uniform(50, 1000);
            what << " " << v;
            net.SetCurveRadius(s, v);
            return what.str();
        }
        case RandomEdit::TypeAngle: {
            Touch({s});
            const double v = Uniform(0.05, 1.5);
            what << " " << v;
            net.SetCurveAngle(s, v);
            return what.str();
        }
        case RandomEdit::TypeToolBarSize: {
            Touch({s});
            TrackSectionInfo size;
            size.length = Uniform(5, 300);
            size.radius = Uniform(50, 1000);
            size.angle = Uniform(0.05, 1.5);
            what << " " << size.length << " " << size.radius << " " << size.angle;
            net.SetPieceSize(s, size);
            return what.str();
        }
        case RandomEdit::Count:
            break;
        }
        return what.str();
    }
};

// Runs `sequences` seeded sequences from `firstSeed` on; the failing seeds, and the steps
// and fault of the first of them.
struct RandomEditRun {
    std::vector<std::uint32_t> failed;
    std::vector<std::string> failedEdits;  // the edit each failed sequence failed at
    std::string first;
};
inline RandomEditRun RunRandomEdits(std::uint32_t firstSeed, int sequences, int steps,
                                    const RandomEditWeights& weights) {
    RandomEditRun run;
    for (int i = 0; i < sequences; ++i) {
        const std::uint32_t seed = firstSeed + std::uint32_t(i);
        RandomEditSequence sequence(seed, weights);
        const std::string fault = sequence.Run(steps);
        if (fault.empty()) continue;
        run.failed.push_back(seed);
        // The step logged last, before the fault, is the edit that failed.
        const std::size_t arrow = fault.rfind("\n  -> ");
        const std::size_t line = arrow == std::string::npos ? arrow : fault.rfind(": ", arrow);
        run.failedEdits.push_back(
            line == std::string::npos ? std::string() : fault.substr(line + 2, arrow - line - 2));
        if (run.first.empty()) run.first = "seed " + std::to_string(seed) + ":\n" + fault;
    }
    return run;
}

}  // namespace test_support
