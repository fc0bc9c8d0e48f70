// The application settings that the elevation readers consult, handed to them by the
// caller so that a reader runs without the application object.
#pragma once

namespace ravok {

struct ReaderSettings {
    // The "mark0" option: while merging, samples whose magnitude is below 0.1 are not
    // placed (they are taken as filler rather than sea level).
    bool mark0 = false;
};

}  // namespace ravok
