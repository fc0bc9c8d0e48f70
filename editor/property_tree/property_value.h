// The value an item hands out or takes: an integer, a colour (COLORREF 0x00BBGGRR), a
// double, a text, or nothing. Each item kind says which it uses; reading a value as
// another kind gives that kind's zero.
#pragma once

#include <string>
#include <utility>
#include <variant>

#include "platform/pixel_buffer.h"

namespace tilvane {

class PropertyValue {
public:
    enum class Kind { None, Integer, Colour, Double, Text };

    PropertyValue() = default;
    static PropertyValue Int(int v) { return PropertyValue(Store(std::in_place_index<1>, v)); }
    static PropertyValue Colour(plat::Colour c) {
        return PropertyValue(Store(std::in_place_index<2>, c));
    }
    static PropertyValue Double(double v) {
        return PropertyValue(Store(std::in_place_index<3>, v));
    }
    static PropertyValue Text(std::string t) {
        return PropertyValue(Store(std::in_place_index<4>, std::move(t)));
    }

    Kind kind() const { return Kind(value_.index()); }
    bool IsNone() const { return kind() == Kind::None; }
    int AsInt() const { return kind() == Kind::Integer ? std::get<1>(value_) : 0; }
    plat::Colour AsColour() const { return kind() == Kind::Colour ? std::get<2>(value_) : 0; }
    double AsDouble() const { return kind() == Kind::Double ? std::get<3>(value_) : 0.0; }
    const std::string& AsText() const {
        static const std::string empty;
        return kind() == Kind::Text ? std::get<4>(value_) : empty;
    }

    bool operator==(const PropertyValue&) const = default;

private:
    using Store = std::variant<std::monostate, int, plat::Colour, double, std::string>;
    explicit PropertyValue(Store v) : value_(std::move(v)) {}
    Store value_;
};

// A property whose selected objects disagree, or that is unset.
inline constexpr int kPropMixedValue = -200000;
inline constexpr double kPropMixedValueF = -200000.0;

}  // namespace tilvane
