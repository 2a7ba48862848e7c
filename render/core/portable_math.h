#pragma once
// The few functions of real numbers that research pictures drawn at exact
// positions need, written out with +, -, *, / and exact roundings only, so
// that every processor and every C library gives the same bits (the C
// library's exp, erfc and cos differ in their last bits between glibc, musl
// and others, and those bits can decide a pixel's level).
#include <cstdint>

namespace vorlane::render {

// e^x, within about one unit in the last place; 0 below -745, infinity
// above 709.
double PortableExp(double x);

// The natural logarithm of x > 0, within about one unit in the last place.
double PortableLog(double x);

// Cosine and sine of an angle in degrees, within about one unit in the
// last place.
void PortableCosSinDegrees(double degrees, double& c, double& s);

// The standard normal distribution function Phi(t) = P(Z <= t), to about
// 1e-9 absolute: read from a table made once by the functions above.
double NormalCdf(double t);

// Phi((first + k - centre) / sigma) for k from 0 to count - 1, as NormalCdf
// gives each: the pixel borders of a Gaussian dot along one axis, in one call
// (a frame has thousands of dots).
void NormalCdfAcross(int64_t first, double centre, double sigma, int count, double* out);

// Phi((first + k - centre) * inverse) for k from 0 to count - 1: the same
// borders with one reciprocal of sigma (inverse) for them all instead of a
// division each (their last bits may differ from NormalCdfAcross's).
void NormalCdfSteps(int64_t first, double centre, double inverse, int count, double* out);

}  // namespace vorlane::render
