// The kinds whose value is a line of text: static text, the edit field and the file path.
#include <climits>
#include <cmath>
#include <filesystem>
#include <optional>

#include "editor/property_tree/property_items.h"
#include "editor/property_tree/tree_text.h"
#include "platform/prompts.h"
#include "platform/text.h"

namespace tilvane {

namespace {

plat::Colour ValueColour(const CPropertyItem& item) {
    return item.IsReadOnly() ? item.GetTree()->Colours().greyText
                             : item.GetTree()->Colours().windowText;
}

void DrawValueLine(CPropertyItem& item, plat::Canvas& canvas, const plat::Rect& r,
                   const std::string& text) {
    DrawTreeTextLine(canvas, TreeFont::Normal, r, text, ValueColour(item));
}

std::string_view SkipBlanks(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    return t;
}

// The typed number of a field (the point or the user's decimal comma), none when the
// text is no number. An integer field takes the number's whole part, as "%d" takes 12
// of "12.7".
std::optional<int> ReadTypedInt(std::string_view t) {
    const std::optional<double> v = plat::ParseTypedNumber(t);
    if (!v || *v >= double(INT_MAX) + 1 || *v <= double(INT_MIN) - 1) return std::nullopt;
    return int(std::trunc(*v));
}

// Finite numbers only, and within a float's range.
std::optional<double> ReadTypedFloat(std::string_view t) {
    const std::optional<double> v = plat::ParseTypedNumber(t);
    if (!v || std::fabs(*v) > 3.4e38) return std::nullopt;
    return v;
}

}  // namespace

// ---- static --------------------------------------------------------------------------

int CStaticPropertyItem::GetValueWidth() {
    return MeasureTreeText(TreeFont::Normal, text_).cx;
}

void CStaticPropertyItem::DrawValue(plat::Canvas& canvas, const plat::Rect& r) {
    DrawValueLine(*this, canvas, r, text_);
}

PropertyValue CStaticPropertyItem::GetValue() {
    if (HasCheckBox()) return PropertyValue::Int(GetCheckState());
    return PropertyValue::Text(text_);
}

void CStaticPropertyItem::SetValue(const PropertyValue& value) {
    if (value.kind() == PropertyValue::Kind::Text) text_ = value.AsText();
}

// ---- edit ----------------------------------------------------------------------------

CEditPropertyItem::~CEditPropertyItem() = default;

std::string CEditPropertyItem::Shown() const {
    // A password row never shows its characters, not even in the tooltip.
    if (password_) return std::string(plat::Utf8ToUtf16(text_).size(), '*');
    return text_;
}

int CEditPropertyItem::GetValueWidth() {
    return MeasureTreeText(TreeFont::Normal, Shown()).cx;
}
std::string CEditPropertyItem::GetValueText() {
    return Shown();
}
void CEditPropertyItem::DrawValue(plat::Canvas& canvas, const plat::Rect& r) {
    DrawValueLine(*this, canvas, r, Shown());
}

PropertyValue CEditPropertyItem::GetValue() {
    if (format_ == kInteger) {
        // An empty field is the mixed value; so is text without a number, which the
        // appliers then skip instead of storing a made-up 0.
        const std::optional<int> v = ReadTypedInt(text_);
        return PropertyValue::Int(v ? *v : kPropMixedValue);
    }
    if (format_ == kFloat) {
        if (SkipBlanks(text_).empty())
            float_ = float(kPropMixedValueF);
        else if (const std::optional<double> v = ReadTypedFloat(text_))
            float_ = float(*v);
        return PropertyValue::Double(double(float_));
    }
    return PropertyValue::Text(text_);
}

void CEditPropertyItem::SetValue(const PropertyValue& value) {
    if (format_ == kInteger) {
        const int v = value.AsInt();
        text_ = v < -199000 ? std::string() : plat::FormatC("%d", v);
    } else if (format_ == kFloat) {
        float_ = float(value.AsDouble());
        text_ = !(float_ >= -199000.0f) || !std::isfinite(float_)
                    ? std::string()
                    : plat::FormatC("%f", double(float_));
    } else if (value.kind() == PropertyValue::Kind::Text) {
        text_ = value.AsText();
    }
}

void CEditPropertyItem::OnMove() {
    if (edit_ && edit_->IsShown()) edit_->Move(GetValueRect());
}

void CEditPropertyItem::OnRefresh() {
    if (edit_) edit_->SetText(text_);
}

void CEditPropertyItem::OnCommit() {
    if (!edit_) return;
    edit_->Hide();
    std::string typed = edit_->GetText();
    const bool number = format_ == kInteger ? ReadTypedInt(typed).has_value()
                        : format_ == kFloat ? ReadTypedFloat(typed).has_value()
                                            : true;
    if (!number && !plat::IsBlankText(typed)) {
        // Text that is no number is refused aloud and the row keeps its value.
        if (plat::Prompter* prompter = Prompts())
            prompter->Message(plat::NotANumberMessage(typed), plat::MessageButtons::Ok,
                              plat::MessageIcon::Warning);
        KeepValue();
        return;
    }
    text_ = std::move(typed);
}

void CEditPropertyItem::OnActivate() {
    if (!edit_ && Editors()) edit_ = Editors()->CreateEdit(*this);
    if (edit_) edit_->Open(GetValueRect(), text_, password_);
}

// ---- file ----------------------------------------------------------------------------

int CFilePropertyItem::GetValueWidth() {
    return MeasureTreeText(TreeFont::Normal, path_).cx;
}
void CFilePropertyItem::DrawValue(plat::Canvas& canvas, const plat::Rect& r) {
    DrawValueLine(*this, canvas, r, path_);
}

void CFilePropertyItem::OnActivate() {
    plat::Prompter* prompter = Prompts();
    if (!prompter) {
        CommitChanges();
        return;
    }
    plat::OpenFileRequest request;
    request.title = "Select file";
    request.filters = {{"Select file", "*"}};
    std::error_code ec;
    const std::filesystem::path current(path_);
    request.initialFolder =
        std::filesystem::is_directory(current, ec) ? path_ : current.parent_path().string();
    request.mustExist = true;
    const auto chosen = prompter->OpenFiles(request);
    // Cancel is the row's "back to the default" gesture; the owner hears of it too.
    path_ = chosen && !chosen->empty() ? chosen->front() : defaultPath_;
    CommitChangesAndNotify();
}

}  // namespace tilvane
