// Numbers typed into the editor under a German locale, with real keys and clicks: the
// position tool bar's fields and the settings page's rows take the decimal comma, and
// text that is no number is refused with a message.
#include <cmath>

#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "editor/app/bars/settings_page.h"
#include "editor/app/bars/wx/editor_tool_bars.h"
#include "editor/app/bars/wx/property_bar.h"
#include "editor/app/frame/wx/main_frame.h"
#include "editor/app/map_view/wx/tilvane_view.h"
#include "editor/app/start/wx/tilvane_wx_app.h"
#include "editor/app/state/command_ids.h"
#include "editor/app/state/tilvane_app.h"
#include "editor/app/support/fresh_editor_start.h"
#include "editor/property_tree/property_items.h"
#include "editor/property_tree/wx/property_tree_window.h"
#include "editor/property_tree/wx/unit_value_combo.h"
#include "platform/prompts.h"
#include "platform/wx/wx_command_ids.h"

#include "support/real_input.h"
#include "support/user_locale.h"
#include "support/wx_gui_test.h"

namespace {

using tilvane::CMainFrame;
using tilvane::CTilvaneeditcontrol;

constexpr double kDeg = M_PI / 180;

wxPoint Centre(wxWindow& w) {
    return w.GetScreenPosition() + wxPoint(w.GetSize().x / 2, w.GetSize().y / 2);
}

// Clicks into the field's text, gives it the keyboard, and types `text` over its own.
void TypeIntoField(wxUIActionSimulator& sim, CTilvaneeditcontrol& field, const char* text) {
    guitest::ClickAtScreenPoint(sim,
                                field.GetScreenPosition() + wxPoint(20, field.GetSize().y / 2));
    ASSERT_TRUE(guitest::GiveKeyboardTo(field)) << "the field has no keyboard";
    // The whole text selected, as Ctrl+A does, once the click's own caret has settled.
    ASSERT_TRUE(guitest::YieldUntil(
        [&] {
            sim.Char('a', wxMOD_CONTROL);
            return guitest::YieldUntil(
                [&] {
                    long from = 0, to = 0;
                    field.GetSelection(&from, &to);
                    return from == 0 && to == field.GetLastPosition();
                },
                200);
        },
        3000))
        << "the field's text could not be selected";
    sim.Text(text);
    ASSERT_TRUE(guitest::YieldUntil([&] { return field.GetValue() == text; }, 3000))
        << field.GetValue().utf8_str() << " instead of " << text;
}

TEST(TypedNumbers, GermanDecimalCommaInThePositionBarAndOnTheSettingsPage) {
    test_support::UserLocale german("de_DE.UTF-8");
    if (!german.installed()) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    wxWeakRef<CMainFrame> frame(guitest::StartFreshEditor());
    ASSERT_TRUE(frame);
    plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
    frame->UsePrompter(&prompter);
    tilvane::PropertyTreeWindow* tree = frame->propertyBar()->Tree();
    tree->SetPrompter(&prompter);
    std::vector<std::pair<int, plat::HintObject>> hints;
    frame->onUpdateAllViews = [&](int hint, const plat::HintObject& o) {
        hints.emplace_back(hint, o);
    };
    wxUIActionSimulator sim;
    tilvane::CPositionToolBar* position = frame->positionToolBar();
    CTilvaneeditcontrol& latitude = *position->LatitudeField();
    wxWindow* jump =
        wxWindow::FindWindowById(plat::WxIdForCommand(tilvane::toolbar_id::kJump), position);
    ASSERT_TRUE(jump);

    // Latitude 46,62 and Jump: the view goes to 46.62 degrees, the field shows it.
    TypeIntoField(sim, latitude, "46,62");
    guitest::ClickAtScreenPoint(sim, Centre(*jump));
    ASSERT_TRUE(guitest::YieldUntil([&] { return !hints.empty(); }, 3000)) << "Jump did nothing";
    EXPECT_EQ(hints.back().first, 16);
    const auto* point = std::get_if<plat::HintPoint>(&hints.back().second);
    ASSERT_TRUE(point);
    EXPECT_NEAR(point->x, 46.62 * kDeg, 1e-9);
    EXPECT_TRUE(guitest::YieldUntil([&] { return latitude.GetValue() == "46.620 deg"; }, 2000))
        << latitude.GetValue().utf8_str();
    guitest::SaveScreenshot(guitest::Screenshot(*frame), "tilvane_position_decimal_comma.png");

    // Text that is no number is refused with a message and the field keeps its value:
    // the view goes nowhere else (the focus leaving the field may commit it before the
    // click on Jump arrives, which then jumps to the value shown).
    hints.clear();
    prompter.ExpectMessage(plat::Answer::Ok);
    TypeIntoField(sim, latitude, "46;62");
    guitest::ClickAtScreenPoint(sim, Centre(*jump));
    ASSERT_TRUE(guitest::YieldUntil([&] { return prompter.MessageTexts().size() == 1; }, 3000))
        << "no message for text that is no number";
    EXPECT_EQ(prompter.MessageTexts()[0], "\"46;62\" is not a number.");
    EXPECT_TRUE(guitest::YieldUntil([&] { return latitude.GetValue() == "46.620 deg"; }, 2000))
        << latitude.GetValue().utf8_str();
    for (const auto& [hint, object] : hints) {
        const auto* to = std::get_if<plat::HintPoint>(&object);
        ASSERT_TRUE(to);
        EXPECT_NEAR(to->x, 46.62 * kDeg, 1e-9) << "a refused text was read as a position";
    }

    // Sun Angle 30,5 on the settings page.
    tilvane::CPropertyItem* sun = tree->Tree().FindItem(tilvane::settings_row::kSunAngle);
    ASSERT_TRUE(sun);
    const auto valuePoint = [&](tilvane::CPropertyItem* item) {
        const plat::Rect& r = item->GetValueRect();
        return tree->GetListWindow()->ClientToScreen(wxPoint(r.left + 20, r.top + r.Height() / 2));
    };
    const auto typeIntoRow = [&](tilvane::CPropertyItem* item, const char* text) {
        // A click that ends another row's editing may not open this one's: click until
        // its editor has the keyboard.
        wxWindow* editor = nullptr;
        ASSERT_TRUE(guitest::YieldUntil(
            [&] {
                guitest::ClickAtScreenPoint(sim, valuePoint(item));
                editor = tree->GetListWindow()->FindWindow(item->GetID());
                return editor && guitest::WaitForFocus(editor, 700);
            },
            5000))
            << "the row opened no editor";
        sim.Char('a', wxMOD_CONTROL);
        sim.Text(text);
        auto* typedInto = dynamic_cast<wxTextEntry*>(editor);
        ASSERT_TRUE(typedInto);
        ASSERT_TRUE(guitest::YieldUntil([&] { return typedInto->GetValue() == text; }, 3000))
            << typedInto->GetValue().utf8_str();
        sim.Char(WXK_RETURN);
    };
    typeIntoRow(sun, "30,5");
    EXPECT_TRUE(guitest::YieldUntil(
        [&] { return std::fabs(tilvane::TheApp().settings.sunAngle - 30.5 * kDeg) < 1e-9; }, 3000))
        << tilvane::TheApp().settings.sunAngle / kDeg << " degrees";
    EXPECT_EQ(sun->GetValueText(), "30.500 deg");

    // The Default Texture Scale, an edit row, takes it too.
    tilvane::CPropertyItem* scale = tree->Tree().FindItem(tilvane::settings_row::kDefaultScale);
    ASSERT_TRUE(scale);
    typeIntoRow(scale, "2,5");
    EXPECT_TRUE(
        guitest::YieldUntil([&] { return tilvane::TheApp().settings.defaultScale == 2.5f; }, 3000))
        << tilvane::TheApp().settings.defaultScale;
    guitest::SaveScreenshot(guitest::Screenshot(*frame), "tilvane_settings_decimal_comma.png");

    // And both refuse text that is no number, keeping their values.
    prompter.ExpectMessage(plat::Answer::Ok);
    typeIntoRow(sun, "30,5,1");
    ASSERT_TRUE(guitest::YieldUntil([&] { return prompter.MessageTexts().size() == 2; }, 3000))
        << "no message for a Sun Angle that is no number";
    EXPECT_EQ(prompter.MessageTexts()[1], "\"30,5,1\" is not a number.");
    EXPECT_NEAR(tilvane::TheApp().settings.sunAngle, 30.5 * kDeg, 1e-9);
    const std::string scaleShown = scale->GetValueText();
    prompter.ExpectMessage(plat::Answer::Ok);
    typeIntoRow(scale, "2,5 times");
    ASSERT_TRUE(guitest::YieldUntil([&] { return prompter.MessageTexts().size() == 3; }, 3000))
        << "no message for a scale that is no number";
    EXPECT_EQ(prompter.MessageTexts()[2], "\"2,5 times\" is not a number.");
    EXPECT_EQ(tilvane::TheApp().settings.defaultScale, 2.5f);
    EXPECT_EQ(scale->GetValueText(), scaleShown);
    EXPECT_TRUE(prompter.unexpected().empty());

    frame->onUpdateAllViews = nullptr;
    frame->UsePrompter(nullptr);
    tree->SetPrompter(nullptr);
    guitest::CloseAndWait(frame);
}

}  // namespace
