// A property page that only records: the rows in the order they were made and the
// values and read-only marks they were given, for tests of the pieces' page rows.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/track/chains/track_property_sink.h"

namespace test_support {

// Records page calls instead of showing them, so a test reads rows and categories back directly
// after the code under test has filled the page.
class FakePropertySink : public tilvane::TrackPropertySink {
public:
    struct Row {
        int id = 0;
        std::string label;
        std::string info;
        bool unitValue = false;
        tilvane::TrackQuantity quantity = tilvane::TrackQuantity::Length;
        int displayUnit = 0;
        std::optional<std::string> text;
        std::optional<double> value;
        bool readOnly = false;
    };

    std::vector<std::string> categories;
    std::vector<Row> rows;
    // Counts calls to Clear, so a test can tell a page that was rebuilt from one filled only once;
    // each Clear also drops every row and category.
    int clears = 0;

    void Clear() override {
        ++clears;
        categories.clear();
        rows.clear();
    }
    // Keeps only the category label, in call order; the second argument is ignored.
    void AddCategory(std::string_view label, std::string_view) override {
        categories.emplace_back(label);
    }
    void AddStatic(int id, std::string_view label, std::string_view info) override {
        rows.push_back(MakeRow(id, label, info));
    }
    void AddUnitValue(int id, std::string_view label, std::string_view info,
                      tilvane::TrackQuantity quantity, int displayUnit) override {
        Row row = MakeRow(id, label, info);
        row.unitValue = true;
        row.quantity = quantity;
        row.displayUnit = displayUnit;
        rows.push_back(row);
    }
    bool Find(int id) const override { return FindRow(id) != nullptr; }
    // The setters change only the first row with that id and do nothing when no row has it, so a
    // value set before its row is added is lost.
    void SetText(int id, std::string_view text) override {
        if (Row* r = FindRow(id)) r->text = std::string(text);
    }
    void SetDouble(int id, double value) override {
        if (Row* r = FindRow(id)) r->value = value;
    }
    void SetReadOnly(int id, bool readOnly) override {
        if (Row* r = FindRow(id)) r->readOnly = readOnly;
    }

    static Row MakeRow(int id, std::string_view label, std::string_view info) {
        Row row;
        row.id = id;
        row.label = std::string(label);
        row.info = std::string(info);
        return row;
    }

    // Linear search returning the first match, so with duplicate ids later rows are never reached;
    // the pointer goes stale after any later push_back into rows.
    const Row* FindRow(int id) const {
        const auto it =
            std::find_if(rows.begin(), rows.end(), [id](const Row& r) { return r.id == id; });
        return it == rows.end() ? nullptr : &*it;
    }
    // Reuses the const search and casts const away, which holds because this overload is only
    // reached on a non-const sink.
    Row* FindRow(int id) {
        return const_cast<Row*>(static_cast<const FakePropertySink*>(this)->FindRow(id));
    }
    // Labels in the order the rows were added, so a test can check the page's row order in one
    // comparison.
    std::vector<std::string> Labels() const {
        std::vector<std::string> out;
        for (const Row& r : rows) out.push_back(r.label);
        return out;
    }
};

}  // namespace test_support
