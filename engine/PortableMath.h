#pragma once
// The maths the simulation uses, computed the same way on every build.
//
// A flight recorded in the browser must replay to the last bit on the
// desktop, and each platform's own sinf, cosf and atan2f round differently
// in the last bit on about one input in a hundred. These are ours: only
// +, -, *, / and sqrt (which IEEE rounds exactly on every toolchain) and
// integer work, in double precision, with the result rounded to float once.
// No call reaches the C library. A float result is within one unit in the
// last place of the true value, and almost always the correctly rounded one
// (tests/engine/PortableMath_test.cpp measures it). Trigonometry keeps that
// accuracy for |x| below about 800,000 radians; beyond, it stays the same on
// every build but loses accuracy, which no flight comes near.
//
// Fmod and Remainder are exact, as the standard's are.
//
// Cosmetic code (particles, shake of the drawn picture, sound) may keep the
// C library's functions; anything a flight's state depends on uses these.

namespace engine::portable {

float Sin(float x);
float Cos(float x);
float Atan2(float y, float x);
float Asin(float x);
float Acos(float x);
float Exp(float x);
// x to the power y, with the C library's answers for zeros, infinities,
// negative bases (an integer power only) and NaN.
float Pow(float x, float y);
float Fmod(float x, float y);
double Fmod(double x, double y);
// x minus y times the integer nearest x / y (halves to even), exactly.
float Remainder(float x, float y);

}  // namespace engine::portable

// The same functions under C names, for the physics library, whose sources
// are compiled with engine/PortableMathRedirect.h forced in front.
extern "C" {
float skydart_sinf(float x);
float skydart_cosf(float x);
float skydart_atan2f(float y, float x);
float skydart_expf(float x);
}
