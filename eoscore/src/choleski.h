// Inversion of the symmetric positive-definite normal matrix of a fit by
// Cholesky decomposition, in place.
#pragma once

namespace eoscore::detail {

enum class CholeskiResult {
  Inverted,       // the leading block now holds its inverse
  ZeroDiagonal,   // a diagonal element is exactly 0; nothing was changed
  NegativePivot,  // a pivot was not positive; the block is partly overwritten
};

// A = L*L' over the lower triangle of the leading n x n block (n >= 1), row
// by row: L(j,i) = (A(j,i) - S) / L(i,i) with S = sum over k < i of
// L(j,k)*L(i,k), and L(j,j) = sqrt(A(j,j) - S2) with S2 = sum over k < j of
// L(j,k)^2; each sum is formed first, k ascending from 0.0, and subtracted
// once. False, and the block partly overwritten, when a pivot A(j,j) - S2 of
// a row after the first is not positive. Reads and writes only the lower
// triangle and the diagonal.
bool choleskiDecompose(double a[4][4], int n);

// Replaces the leading n x n block (n from 0 to 4) of the matrix by its
// inverse, complete and symmetric. Only the lower triangle and the diagonal
// are read, so the caller need not fill the upper triangle. Elements outside
// the block are untouched.
CholeskiResult choleski(double a[4][4], int n);

}  // namespace eoscore::detail
