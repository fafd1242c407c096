// The Cholesky inversion of the normal matrix on matrices with known inverses,
// the order of its subtractions, and its two refusals.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "choleski.h"

namespace eoscore::detail {
namespace {

// Relative tolerance for inverses computed in double precision.
constexpr double kInverseTolerance = 1e-12;

// The 4 x 4 Hilbert matrix and its exact integer inverse.
constexpr double kHilbert[4][4] = {{1.0, 1.0 / 2, 1.0 / 3, 1.0 / 4},
                                   {1.0 / 2, 1.0 / 3, 1.0 / 4, 1.0 / 5},
                                   {1.0 / 3, 1.0 / 4, 1.0 / 5, 1.0 / 6},
                                   {1.0 / 4, 1.0 / 5, 1.0 / 6, 1.0 / 7}};
constexpr double kHilbertInverse[4][4] = {{16, -120, 240, -140},
                                          {-120, 1200, -2700, 1680},
                                          {240, -2700, 6480, -4200},
                                          {-140, 1680, -4200, 2800}};

void copy(const double from[4][4], double to[4][4]) { std::memcpy(to, from, sizeof(double) * 16); }

TEST(Choleski, InvertsKnownMatrices) {
  double a[4][4] = {{4.0, 2.0, 9.0, 9.0}, {2.0, 3.0, 9.0, 9.0}, {9.0, 9.0, 9.0, 9.0}, {9.0, 9.0, 9.0, 9.0}};
  ASSERT_EQ(choleski(a, 2), CholeskiResult::Inverted);
  // inverse of [[4,2],[2,3]] is [[3,-2],[-2,4]] / 8; the rest of the array is untouched
  EXPECT_DOUBLE_EQ(a[0][0], 0.375);
  EXPECT_DOUBLE_EQ(a[0][1], -0.25);
  EXPECT_DOUBLE_EQ(a[1][0], -0.25);
  EXPECT_DOUBLE_EQ(a[1][1], 0.5);
  EXPECT_EQ(a[0][2], 9.0);
  EXPECT_EQ(a[2][0], 9.0);
  EXPECT_EQ(a[3][3], 9.0);

  double h[4][4];
  copy(kHilbert, h);
  ASSERT_EQ(choleski(h, 4), CholeskiResult::Inverted);
  for (int j = 0; j < 4; ++j) {
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(h[j][k], kHilbertInverse[j][k], 1e-9 * std::fabs(kHilbertInverse[j][k])) << j << k;
      EXPECT_EQ(h[j][k], h[k][j]) << "the inverse is symmetric";
    }
  }
}

TEST(Choleski, InverseTimesMatrixIsTheIdentity) {
  const double a[4][4] = {{10.0, 1.0, 2.0, 0.5}, {1.0, 8.0, -1.0, 0.25}, {2.0, -1.0, 6.0, 1.0},
                          {0.5, 0.25, 1.0, 3.0}};
  for (int n = 1; n <= 4; ++n) {
    double inv[4][4];
    copy(a, inv);
    ASSERT_EQ(choleski(inv, n), CholeskiResult::Inverted) << n;
    for (int j = 0; j < n; ++j) {
      for (int k = 0; k < n; ++k) {
        double s = 0.0;
        for (int m = 0; m < n; ++m) s += inv[j][m] * a[m][k];
        EXPECT_NEAR(s, j == k ? 1.0 : 0.0, kInverseTolerance) << "n=" << n << " " << j << k;
      }
    }
  }
}

// Each element of the factor subtracts the sum of its products, formed first
// with k ascending from 0.0, from A once: L(j,i) = (A(j,i) - S) / L(i,i) and
// L(j,j) = sqrt(A(j,j) - S2). On this matrix the term-by-term order (each
// product subtracted from A in turn) rounds L(2,2), L(3,2) and more
// differently. The sums are formed here from the routine's own earlier
// elements, so that each element is checked by itself.
TEST(Choleski, FactorSubtractsEachSumOnce) {
  const double a[4][4] = {{92.0, 74.0, 105.0, 97.0},
                          {74.0, 74.0, 104.0, 101.0},
                          {105.0, 104.0, 159.0, 153.0},
                          {97.0, 101.0, 153.0, 165.0}};
  double l[4][4];
  copy(a, l);
  ASSERT_TRUE(choleskiDecompose(l, 4));
  int termByTermDiffers = 0;
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i <= j; ++i) {
      double sum = 0.0, termByTerm = a[j][i];
      for (int k = 0; k < i; ++k) {
        sum += l[j][k] * l[i][k];
        termByTerm -= l[j][k] * l[i][k];
      }
      const double want = i == j ? std::sqrt(a[j][j] - sum) : (a[j][i] - sum) / l[i][i];
      const double old = i == j ? std::sqrt(termByTerm) : termByTerm / l[i][i];
      EXPECT_EQ(l[j][i], want) << "L(" << j << "," << i << ")";
      if (old != want) ++termByTermDiffers;
    }
  }
  EXPECT_GE(termByTermDiffers, 2) << "the matrix must tell the two orders apart";
}

TEST(Choleski, EmptyBlockIsLeftAlone) {
  double a[4][4] = {{0.0, 5.0}, {5.0, -1.0}};
  EXPECT_EQ(choleski(a, 0), CholeskiResult::Inverted);
  EXPECT_EQ(a[0][1], 5.0);
  EXPECT_EQ(a[1][1], -1.0);
}

TEST(Choleski, ZeroDiagonalIsRefusedBeforeAnythingChanges) {
  // A refined parameter whose derivative is zero at every point.
  double a[4][4] = {{4.0, 0.0, 2.0}, {0.0, 0.0, 0.0}, {2.0, 0.0, 3.0}};
  double before[4][4];
  copy(a, before);
  EXPECT_EQ(choleski(a, 3), CholeskiResult::ZeroDiagonal);
  EXPECT_EQ(std::memcmp(a, before, sizeof a), 0);
}

TEST(Choleski, NonPositivePivotIsRefused) {
  struct Case { const char* name; double a[4][4]; int n; };
  const Case cases[] = {
      // two parameters the data cannot tell apart: the second pivot is exactly 0
      {"Singular", {{1.0, 1.0}, {1.0, 1.0}}, 2},
      {"Indefinite", {{1.0, 2.0}, {2.0, 1.0}}, 2},
      {"NegativeLastPivot", {{4.0, 2.0, 0.0}, {2.0, 5.0, 1.0}, {0.0, 1.0, -3.0}}, 3},
  };
  for (const Case& c : cases) {
    double a[4][4];
    copy(c.a, a);
    EXPECT_EQ(choleski(a, c.n), CholeskiResult::NegativePivot) << c.name;
  }
}

}  // namespace
}  // namespace eoscore::detail
