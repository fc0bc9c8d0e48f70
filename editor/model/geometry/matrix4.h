// An affine transform of world points. Sixteen doubles row by row; points are row
// vectors multiplied on the left (p' = p x M), so the translation is the fourth row
// (elements 12, 13, 14) and the fourth column stays (0, 0, 0, 1).
//
// Every modifying operation pre-multiplies: the new factor acts on a point before
// everything already in the matrix, so a transform is built in the reverse of the
// order in which it acts.
#pragma once

#include "editor/model/geometry/vec3.h"

namespace tilvane {

struct Matrix4 {
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    void Copy(const Matrix4& other) { *this = other; }
    void SetIdentity();
    void Transpose();
    // this = b x a: a point transformed by the result goes through b first, then a.
    void SetProduct(const Matrix4& a, const Matrix4& b);
    void SetTranslation(double x, double y, double z);

    void Translate(double x, double y, double z);  // M = T(x, y, z) x M
    void TranslateBack(const Vec3& v);             // M = T(-v) x M
    void Scale(double sx, double sy, double sz);   // M = diag(sx, sy, sz, 1) x M
    void RotateX(double a);
    void RotateY(double a);
    void RotateZ(double a);

    // (m[i], m[4 + i], m[8 + i]); i is 0, 1 or 2.
    void GetColumn(Vec3& out, int i) const;
    void TransformPoint(Vec3& out, const Vec3& p) const;
};

}  // namespace tilvane
