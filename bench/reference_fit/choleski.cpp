// Cholesky inversion of the normal matrix: A = L*L', then M = inverse of L,
// then the inverse of A = M'*M, all written over the lower triangle.
#include "choleski.h"

#include <cmath>

namespace talvor::reference {
namespace {

// A = L*L', L lower triangular, row by row over the lower triangle.
bool decompose(double a[4][4], int n) {
  a[0][0] = std::sqrt(a[0][0]);
  for (int j = 1; j < n; ++j) {
    for (int i = 0; i < j; ++i) {
      double s = a[j][i];
      for (int k = 0; k < i; ++k) s -= a[j][k] * a[i][k];
      a[j][i] = s / a[i][i];
    }
    double t = a[j][j];
    for (int k = 0; k < j; ++k) t -= a[j][k] * a[j][k];
    if (t <= 0.0) return false;
    a[j][j] = std::sqrt(t);
  }
  return true;
}

// M = inverse of L in place. Row i still holds L while it is inverted; the
// rows above already hold M.
void invertTriangle(double a[4][4], int n) {
  a[0][0] = 1.0 / a[0][0];
  for (int i = 1; i < n; ++i) {
    for (int j = 0; j < i; ++j) {
      double s = 0.0;
      for (int k = j; k < i; ++k) s += a[i][k] * a[k][j];
      a[i][j] = -s / a[i][i];
    }
    a[i][i] = 1.0 / a[i][i];
  }
}

// Inverse of A = M'*M, lower triangle, rows in ascending order: row j reads
// only rows j to n-1, and each of its elements before it is overwritten.
void multiplyTransposed(double a[4][4], int n) {
  for (int j = 0; j < n; ++j) {
    for (int k = 0; k <= j; ++k) {
      double s = 0.0;
      for (int m = j; m < n; ++m) s += a[m][j] * a[m][k];
      a[j][k] = s;
    }
  }
  for (int j = 0; j < n; ++j) {
    for (int k = j + 1; k < n; ++k) a[j][k] = a[k][j];
  }
}

}  // namespace

CholeskiResult choleski(double normal[4][4], int n) {
  if (n <= 0) return CholeskiResult::Inverted;
  for (int i = 0; i < n; ++i) {
    if (normal[i][i] == 0.0) return CholeskiResult::ZeroDiagonal;
  }
  if (!decompose(normal, n)) return CholeskiResult::NegativePivot;
  invertTriangle(normal, n);
  multiplyTransposed(normal, n);
  return CholeskiResult::Inverted;
}

}  // namespace talvor::reference
