// Inversion of a symmetric positive-definite normal matrix by Cholesky
// decomposition, in place.
#pragma once

namespace talvor::reference {

enum class CholeskiResult {
  Inverted,       // the leading block now holds its inverse
  ZeroDiagonal,   // a diagonal element is exactly 0; nothing was changed
  NegativePivot,  // a pivot was not positive; the block is partly overwritten
};

// Replaces the leading n x n block (n from 0 to 4) of the matrix by its
// inverse, complete and symmetric. Elements outside the block are untouched.
CholeskiResult choleski(double normal[4][4], int n);

}  // namespace talvor::reference
