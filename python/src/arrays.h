// Numbers in and out of the module: any number or array-like of numbers in,
// numpy arrays of the same shape out (a Python float for a scalar), the loop
// in C++ without the GIL for large arrays.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "interrupt.h"

namespace eoscore_python {

namespace py = pybind11;

using DoubleArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

// Elements from which a loop runs without the GIL: below it, releasing and
// taking the lock back costs more than it frees.
inline constexpr py::ssize_t kReleaseGilFrom = 2048;

// True, with x set, when `value` is a Python float (or a subclass such as
// numpy.float64) or int: the common scalar call, answered without a round
// trip through numpy.
bool plainNumber(py::handle value, double& x);

// `value` as a C-ordered array of doubles (0-d for a scalar). TypeError naming
// `name` when it holds anything but numbers (strings, None, complex, objects).
DoubleArray toDoubles(py::handle value, const char* name);

// One real number (a Python or numpy number, or a 0-d array); TypeError
// naming `name` otherwise.
double toNumber(py::handle value, const char* name);

// A float for a 0-d array, else the array itself.
py::object asResult(DoubleArray out);

// A new array of the shape of `like`.
DoubleArray sameShape(const DoubleArray& like);

// Elements between two looks for a pending signal (Ctrl-C): at most a few
// milliseconds of work for the slowest function (the volume at a pressure).
inline constexpr py::ssize_t kSignalBlock = py::ssize_t{1} << 15;

// Runs body(i) for i in [0, n), without the GIL when n is large; a pending
// signal's exception (KeyboardInterrupt) is raised between blocks.
template <class Body>
void forEach(py::ssize_t n, Body&& body) {
  std::optional<py::gil_scoped_release> unlocked;
  if (n >= kReleaseGilFrom) unlocked.emplace();
  for (py::ssize_t start = 0; start < n; start += kSignalBlock) {
    if (start > 0) raisePendingSignal();
    const py::ssize_t end = std::min(n, start + kSignalBlock);
    for (py::ssize_t i = start; i < end; ++i) body(i);
  }
}

// f applied to each element of `value`: double f(double).
// A read-only numpy view of `values`, kept alive by `owner`.
template <class T>
py::array_t<T> readOnlyView(const std::vector<T>& values, py::handle owner) {
  py::array_t<T> out(static_cast<py::ssize_t>(values.size()), values.data(), owner);
  out.attr("setflags")(py::arg("write") = false);
  return out;
}

// A unit as Python gives it: None where there is none.
inline py::object unitOrNone(const std::string& unit) {
  return unit.empty() ? py::object(py::none()) : py::object(py::str(unit));
}

template <class F>
py::object mapValues(py::handle value, const char* name, F&& f) {
  if (double x; plainNumber(value, x)) return py::float_(f(x));
  const DoubleArray in = toDoubles(value, name);
  DoubleArray out = sameShape(in);
  const double* x = in.data();
  double* y = out.mutable_data();
  forEach(in.size(), [&](py::ssize_t i) { y[i] = f(x[i]); });
  return asResult(std::move(out));
}

// Elements of an array function between two looks for a pending signal:
// a few milliseconds of work on one core.
inline constexpr std::size_t kArrayBlock = std::size_t{1} << 20;

// f for a single number, whole(x, y, n) over an array's n elements (without
// the GIL when it is large: whole may share them out over threads).
template <class F, class Whole>
py::object mapArray(py::handle value, const char* name, F&& f, Whole&& whole) {
  if (double x; plainNumber(value, x)) return py::float_(f(x));
  const DoubleArray in = toDoubles(value, name);
  DoubleArray out = sameShape(in);
  const double* x = in.data();
  double* y = out.mutable_data();
  const auto n = static_cast<std::size_t>(in.size());
  // In blocks of kArrayBlock elements (a multiple of every chunk the array
  // functions share out, so that the bits do not depend on it), a pending
  // signal looked at between them.
  for (std::size_t start = 0; start < n; start += kArrayBlock) {
    if (start > 0) raisePendingSignal();
    const std::size_t count = std::min(n - start, kArrayBlock);
    std::optional<py::gil_scoped_release> unlocked;
    if (static_cast<py::ssize_t>(count) >= kReleaseGilFrom) unlocked.emplace();
    whole(x + start, y + start, count);
  }
  return asResult(std::move(out));
}

// f applied to each element of `value`, giving a value and its sigma:
// void f(double x, double& value, double& sigma). Returns (values, sigmas),
// or the values alone when withSigma is false.
template <class F>
py::object mapUncertain(py::handle value, const char* name, bool withSigma, F&& f) {
  if (double x; plainNumber(value, x)) {
    double v = 0.0, s = 0.0;
    f(x, v, s);
    if (!withSigma) return py::float_(v);
    return py::make_tuple(v, s);
  }
  const DoubleArray in = toDoubles(value, name);
  DoubleArray values = sameShape(in);
  DoubleArray sigmas = sameShape(in);
  const double* x = in.data();
  double* v = values.mutable_data();
  double* s = sigmas.mutable_data();
  forEach(in.size(), [&](py::ssize_t i) { f(x[i], v[i], s[i]); });
  if (!withSigma) return asResult(std::move(values));
  return py::make_tuple(asResult(std::move(values)), asResult(std::move(sigmas)));
}

}  // namespace eoscore_python
