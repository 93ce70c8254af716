#include "engine/PortableMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// Everything here is plain arithmetic on doubles, in an order written out
// by hand (the build turns contraction into fused multiply-adds off), so
// both compilers evaluate the same operations and get the same bits.
// std::sqrt is IEEE's square root, one instruction on both targets.

namespace engine::portable {
namespace {

constexpr double Pi = 3.14159265358979311600e+00;
constexpr double HalfPi = 1.57079632679489655800e+00;
constexpr double QuarterPi = 7.85398163397448278999e-01;
constexpr double TwoOverPi = 6.36619772367581382433e-01;
// pi/2 in three pieces of 33 bits each, so n * piece is exact for |n| < 2^20.
constexpr double HalfPi1 = 1.57079632673412561417e+00;
constexpr double HalfPi2 = 6.07710050630396597660e-11;
constexpr double HalfPi3 = 2.02226624871116645580e-21;
// ln 2 in two pieces, the first with its low bits clear.
constexpr double Ln2Hi = 6.93147180369123816490e-01;
constexpr double Ln2Lo = 1.90821492927058770002e-10;
constexpr double InvLn2 = 1.44269504088896338700e+00;
constexpr double Sqrt2 = 1.41421356237309514547e+00;
constexpr double TanEighthPi = 4.14213562373095034e-01;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

std::uint64_t Bits(double x) {
  std::uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

double FromBits(std::uint64_t u) {
  double x;
  std::memcpy(&x, &u, sizeof x);
  return x;
}

bool IsNaN(double x) { return x != x; }
bool SignBit(double x) { return (Bits(x) >> 63) != 0; }
double Abs(double x) { return FromBits(Bits(x) & ~(std::uint64_t{1} << 63)); }
double CopySign(double magnitude, double sign) {
  return FromBits((Bits(magnitude) & ~(std::uint64_t{1} << 63)) | (Bits(sign) & (std::uint64_t{1} << 63)));
}

// The integer nearest x (halves away from zero), for |x| < 2^62.
std::int64_t Nearest(double x) { return static_cast<std::int64_t>(x < 0 ? x - 0.5 : x + 0.5); }

// 2^k as a double, for -1074 <= k <= 1023.
double TwoTo(int k) {
  if (k >= -1022) return FromBits(static_cast<std::uint64_t>(k + 1023) << 52);
  return FromBits(std::uint64_t{1} << (k + 1074));
}

// Taylor series on [-pi/4, pi/4]; the first term left out is below 1e-16 of
// the result.
double SinKernel(double r) {
  const double r2 = r * r;
  double p = -1.0 / 1307674368000.0;
  p = 1.0 / 6227020800.0 + r2 * p;
  p = -1.0 / 39916800.0 + r2 * p;
  p = 1.0 / 362880.0 + r2 * p;
  p = -1.0 / 5040.0 + r2 * p;
  p = 1.0 / 120.0 + r2 * p;
  p = -1.0 / 6.0 + r2 * p;
  return r + r * r2 * p;
}

double CosKernel(double r) {
  const double r2 = r * r;
  double p = 1.0 / 20922789888000.0;
  p = -1.0 / 87178291200.0 + r2 * p;
  p = 1.0 / 479001600.0 + r2 * p;
  p = -1.0 / 3628800.0 + r2 * p;
  p = 1.0 / 40320.0 + r2 * p;
  p = -1.0 / 720.0 + r2 * p;
  p = 1.0 / 24.0 + r2 * p;
  return 1.0 - 0.5 * r2 + r2 * r2 * p;
}

double FmodD(double x, double y);

// x = n * pi/2 + r with |r| <= pi/4 (a little more for huge x); returns r
// and n mod 4.
double Reduce(double x, int& quadrant) {
  // Far out, first take whole turns off exactly; only the accuracy of the
  // turn's length limits the result, not its sameness.
  if (Abs(x) >= 1.0e6) x = FmodD(x, 2.0 * Pi);
  const std::int64_t n = Nearest(x * TwoOverPi);
  const double dn = static_cast<double>(n);
  double r = x - dn * HalfPi1;
  r = r - dn * HalfPi2;
  r = r - dn * HalfPi3;
  quadrant = static_cast<int>(n & 3);
  return r;
}

double SinD(double x) {
  if (IsNaN(x) || Abs(x) == Inf) return NaN;
  int q = 0;
  const double r = Reduce(x, q);
  switch (q) {
    case 0: return SinKernel(r);
    case 1: return CosKernel(r);
    case 2: return -SinKernel(r);
    default: return -CosKernel(r);
  }
}

double CosD(double x) {
  if (IsNaN(x) || Abs(x) == Inf) return NaN;
  int q = 0;
  const double r = Reduce(x, q);
  switch (q) {
    case 0: return CosKernel(r);
    case 1: return -SinKernel(r);
    case 2: return -CosKernel(r);
    default: return SinKernel(r);
  }
}

// atan(t) for 0 <= t <= 1: past tan(pi/8) it is pi/4 + atan((t-1)/(t+1)),
// then halving the angle once more brings the argument under 0.2, where
// twelve terms of the series are enough.
double Atan01(double t) {
  double base = 0.0;
  if (t > TanEighthPi) {
    base = QuarterPi;
    t = (t - 1.0) / (t + 1.0);
  }
  const double v = t / (1.0 + std::sqrt(1.0 + t * t));
  const double v2 = v * v;
  double p = 1.0 / 25.0;
  for (int k = 23; k >= 3; k -= 2) p = (k / 2 % 2 == 0 ? 1.0 : -1.0) / k + v2 * p;
  // p now holds -1/3 + v2/5 - ...; the sign of the v^25 term is +.
  const double series = v + v * v2 * p;
  return base + 2.0 * series;
}

double Atan2D(double y, double x) {
  if (IsNaN(x) || IsNaN(y)) return NaN;
  const double ax = Abs(x);
  const double ay = Abs(y);
  double a;
  if (ay == 0.0) {
    a = SignBit(x) ? Pi : 0.0;
  } else if (ax == Inf && ay == Inf) {
    a = SignBit(x) ? 3.0 * QuarterPi : QuarterPi;
  } else if (ax == Inf) {
    a = SignBit(x) ? Pi : 0.0;
  } else if (ay == Inf || ax == 0.0) {
    a = HalfPi;
  } else {
    a = ay <= ax ? Atan01(ay / ax) : HalfPi - Atan01(ax / ay);
    if (SignBit(x)) a = Pi - a;
  }
  return CopySign(a, y);
}

double ExpD(double x) {
  if (IsNaN(x)) return NaN;
  if (x > 709.782712893384) return Inf;
  if (x < -745.2) return 0.0;
  const std::int64_t k = Nearest(x * InvLn2);
  const double dk = static_cast<double>(k);
  const double r = (x - dk * Ln2Hi) - dk * Ln2Lo;
  // |r| <= 0.347: the series up to r^13/13! leaves under 1e-17 out.
  double p = 1.0 / 6227020800.0;
  p = 1.0 / 479001600.0 + r * p;
  p = 1.0 / 39916800.0 + r * p;
  p = 1.0 / 3628800.0 + r * p;
  p = 1.0 / 362880.0 + r * p;
  p = 1.0 / 40320.0 + r * p;
  p = 1.0 / 5040.0 + r * p;
  p = 1.0 / 720.0 + r * p;
  p = 1.0 / 120.0 + r * p;
  p = 1.0 / 24.0 + r * p;
  p = 1.0 / 6.0 + r * p;
  p = 0.5 + r * p;
  p = 1.0 + r * p;
  p = 1.0 + r * p;
  const int ik = static_cast<int>(k);
  // Two steps where 2^k alone would leave the range of doubles.
  if (ik > 1023) return p * TwoTo(1023) * TwoTo(ik - 1023);
  if (ik < -1022) return p * TwoTo(ik + 600) * TwoTo(-600);
  return p * TwoTo(ik);
}

// ln x for x > 0 and finite: x = m * 2^e with sqrt(1/2) <= m < sqrt(2),
// ln m = 2 atanh(s) with s = (m - 1) / (m + 1), |s| < 0.172.
double LogD(double x) {
  int e = 0;
  if (x < TwoTo(-1022)) {
    x *= TwoTo(54);
    e = -54;
  }
  const std::uint64_t u = Bits(x);
  e += static_cast<int>((u >> 52) & 0x7ff) - 1023;
  double m = FromBits((u & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1023} << 52));
  if (m > Sqrt2) {
    m *= 0.5;
    ++e;
  }
  const double s = (m - 1.0) / (m + 1.0);
  const double s2 = s * s;
  double p = 1.0 / 23.0;
  for (int k = 21; k >= 3; k -= 2) p = 1.0 / k + s2 * p;
  const double lnM = 2.0 * (s + s * s2 * p);
  const double de = static_cast<double>(e);
  return de * Ln2Hi + (de * Ln2Lo + lnM);
}

// Exact remainder by the schoolbook method on the significands.
double FmodD(double x, double y) {
  if (IsNaN(x) || IsNaN(y) || Abs(x) == Inf || y == 0.0) return NaN;
  if (Abs(y) == Inf) return x;
  constexpr std::uint64_t signMask = std::uint64_t{1} << 63;
  constexpr std::uint64_t implicit = std::uint64_t{1} << 52;
  constexpr std::uint64_t fracMask = implicit - 1;
  const std::uint64_t sign = Bits(x) & signMask;
  const std::uint64_t ux = Bits(x) & ~signMask;
  const std::uint64_t uy = Bits(y) & ~signMask;
  if (ux < uy) return x;
  if (ux == uy) return FromBits(sign);
  auto unpack = [&](std::uint64_t u, int& e) {
    e = static_cast<int>(u >> 52);
    std::uint64_t m = u & fracMask;
    if (e == 0) {
      e = 1;
      while ((m & implicit) == 0) {
        m <<= 1;
        --e;
      }
    } else {
      m |= implicit;
    }
    return m;
  };
  int ex = 0;
  int ey = 0;
  std::uint64_t mx = unpack(ux, ex);
  const std::uint64_t my = unpack(uy, ey);
  for (; ex > ey; --ex) {
    if (mx >= my) mx -= my;
    mx <<= 1;
  }
  if (mx >= my) mx -= my;
  if (mx == 0) return FromBits(sign);
  while ((mx & implicit) == 0) {
    mx <<= 1;
    --ex;
  }
  std::uint64_t out;
  if (ex > 0) {
    out = (static_cast<std::uint64_t>(ex) << 52) | (mx & fracMask);
  } else {
    out = mx >> (1 - ex);
  }
  return FromBits(out | sign);
}

}  // namespace

// (A zero keeps its sign.)
float Sin(float x) { return x == 0.0f ? x : static_cast<float>(SinD(x)); }
float Cos(float x) { return static_cast<float>(CosD(x)); }
float Atan2(float y, float x) { return static_cast<float>(Atan2D(y, x)); }

float Asin(float x) {
  const double d = x;
  if (IsNaN(d) || Abs(d) > 1.0) return static_cast<float>(NaN);
  // (1 - x)(1 + x) is exact for a float x in double precision.
  return static_cast<float>(Atan2D(d, std::sqrt((1.0 - d) * (1.0 + d))));
}

float Acos(float x) {
  const double d = x;
  if (IsNaN(d) || Abs(d) > 1.0) return static_cast<float>(NaN);
  return static_cast<float>(Atan2D(std::sqrt((1.0 - d) * (1.0 + d)), d));
}

float Exp(float x) { return static_cast<float>(ExpD(x)); }

float Pow(float x, float y) {
  const double dx = x;
  const double dy = y;
  if (dy == 0.0 || dx == 1.0) return 1.0f;
  if (IsNaN(dx) || IsNaN(dy)) return static_cast<float>(NaN);
  const double ax = Abs(dx);
  const double ay = Abs(dy);
  if (ay == Inf) {
    if (ax == 1.0) return 1.0f;
    return (ax < 1.0) == (dy > 0.0) ? 0.0f : static_cast<float>(Inf);
  }
  // Whether y is an integer, and odd (every float of 2^24 or more is even).
  bool integer = true;
  bool odd = false;
  if (ay < 16777216.0) {
    const auto whole = static_cast<std::int64_t>(dy);
    integer = static_cast<double>(whole) == dy;
    odd = integer && (whole & 1) != 0;
  }
  const bool negative = SignBit(dx);
  if (negative && !integer && ax != 0.0 && ax != Inf) return static_cast<float>(NaN);
  double magnitude;
  if (ax == 0.0) {
    magnitude = dy > 0.0 ? 0.0 : Inf;
  } else if (ax == Inf) {
    magnitude = dy > 0.0 ? Inf : 0.0;
  } else {
    magnitude = ExpD(dy * LogD(ax));
  }
  return static_cast<float>(negative && odd ? -magnitude : magnitude);
}

float Fmod(float x, float y) { return static_cast<float>(FmodD(x, y)); }
double Fmod(double x, double y) { return FmodD(x, y); }

float Remainder(float x, float y) {
  const double dx = x;
  const double dy = y;
  if (IsNaN(dx) || IsNaN(dy) || Abs(dx) == Inf || dy == 0.0) return static_cast<float>(NaN);
  const double ay = Abs(dy);
  if (ay == Inf) return x;
  // |x| mod 2|y| tells both |x| mod |y| and whether the quotient is odd;
  // every step is exact (the operands are floats held in doubles).
  const double twice = FmodD(Abs(dx), 2.0 * ay);
  const bool odd = twice >= ay;
  double r = odd ? twice - ay : twice;
  const double half = 0.5 * ay;
  if (r > half || (r == half && odd)) r -= ay;
  return static_cast<float>(CopySign(1.0, dx) * r);
}

}  // namespace engine::portable

extern "C" {
float skydart_sinf(float x) { return engine::portable::Sin(x); }
float skydart_cosf(float x) { return engine::portable::Cos(x); }
float skydart_atan2f(float y, float x) { return engine::portable::Atan2(y, x); }
float skydart_expf(float x) { return engine::portable::Exp(x); }
}
