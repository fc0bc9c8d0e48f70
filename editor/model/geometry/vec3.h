// A point or direction in world space: metres, x east, y up, z north.
#pragma once

namespace tilvane {

struct Matrix4;

struct Vec3 {
    double x = 0;
    double y = 0;
    double z = 0;

    void Set(double nx, double ny, double nz) {
        x = nx;
        y = ny;
        z = nz;
    }
    void Assign(const Vec3& v) { *this = v; }

    // "Out" forms write a separate result and leave this vector as it is.
    void Sum(Vec3& out, const Vec3& v) const { out = {x + v.x, y + v.y, z + v.z}; }
    void Add(const Vec3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
    }
    void Difference(Vec3& out, const Vec3& v) const { out = {x - v.x, y - v.y, z - v.z}; }
    void Subtract(const Vec3& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
    }
    void Negated(Vec3& out) const { out = {-x, -y, -z}; }
    void Scaled(Vec3& out, double s) const { out = {s * x, s * y, s * z}; }

    void SetCross(const Vec3& a, const Vec3& b);
    void SetLinearCombination(const Vec3& a, const Vec3& b, double s, double t);

    double Dot(const Vec3& v) const { return x * v.x + y * v.y + z * v.z; }
    double Length() const;
    // Below 1e-10 the direction is meaningless, so the vector becomes zero rather than
    // blowing up to huge components.
    void Normalize();

    // Strict: a difference of exactly tol is not within.
    bool IsWithin(const Vec3& v, double tol) const;
    bool IsEqual(const Vec3& v) const { return IsWithin(v, 1e-10); }

    // The column-vector reading of a matrix, used by the patch texture matrices.
    void TransformTransposed(Vec3& out, const Matrix4& m) const;
    void Transform2D(Vec3& out, const Matrix4& m) const;
};

}  // namespace tilvane
