#pragma once
// Forced in front of every source of the physics library and of the game
// (the build's -include), so that the physics' own calls, and its inline
// rotations compiled into the game, use our trigonometry
// (engine/PortableMath.h) and not each platform's own. The C library's
// headers come first, so their declarations keep their names; every later
// call to these names is ours.

#ifdef __cplusplus
#include <cmath>
#endif
#include <math.h>

#ifdef __cplusplus
extern "C" {
#endif
float skydart_sinf(float x);
float skydart_cosf(float x);
float skydart_atan2f(float y, float x);
float skydart_expf(float x);
#ifdef __cplusplus
}
#endif

#define sinf(x) skydart_sinf(x)
#define cosf(x) skydart_cosf(x)
#define atan2f(y, x) skydart_atan2f(y, x)
#define expf(x) skydart_expf(x)
