/* Our surface fire behaviour library: Rothermel (1972) with Albini (1976), the 13 standard fuel models and the
   40 of Scott and Burgan (2005) by their standard numbers (GR1-GR9 101-109, GS1-GS4 121-124, SH1-SH9 141-149,
   TU1-TU5 161-165, TL1-TL9 181-189, SB1-SB4 201-204); any other number has no fuel. */
#ifndef TORVEX_KORRIN32_H
#define TORVEX_KORRIN32_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What the library remembers between calls (the moistures, the last Korrin32_Cell) lives in an
   instance that its caller owns. The operations below act on the instance made current on the
   calling thread, so runs side by side, on one thread or several, never see each other's state.
   Without a current instance they do nothing: Create and Cell return 1, the rates are 0. */
typedef struct Korrin32_Instance Korrin32_Instance;
Korrin32_Instance* Korrin32_NewInstance(void);
void Korrin32_FreeInstance(Korrin32_Instance* instance);
/* Makes instance (or none, with NULL) current on the calling thread; returns the one it replaces. */
Korrin32_Instance* Korrin32_MakeCurrent(Korrin32_Instance* instance);

/* Results are ignored by the caller; 0 means success. */
int32_t Korrin32_Create(void);
/* Moistures as fractions: 1-hour, 10-hour, 100-hour, live herbaceous, live woody. */
int32_t Korrin32_Moisture(float m1, float m10, float m100, float herb, float woody);
/* Midflame wind in ft/min; direction the wind comes from, degrees; the slope in degrees and its aspect
   (compass degrees the slope faces, so upslope is aspect + 180), both 0 on flat ground.
   Writes the head rate (m/min), the direction of maximum spread (compass degrees the head runs towards)
   and the length-to-breadth. On a slope, wind and slope push the head together, added as vectors; the
   length-to-breadth comes from the wind that alone would push as hard. A slope of 0, or a slope or aspect
   that is not a number, is flat ground; a negative slope faces the other way (aspect + 180); slopes
   steeper than 80 degrees count as 80. */
int32_t Korrin32_Cell(int16_t fuelModel, float windFtPerMin, float windDirection, float slopeDeg, float aspectDeg,
                      float* headRate, float* maxSpreadDirection, float* lengthToBreadth);
/* Rate of spread (m/min) along a compass direction, for the last Korrin32_Cell. */
float Korrin32_BurnRate(float direction);
/* Flame length (m) of the head fire, for the last Korrin32_Cell. */
float Korrin32_FlameLength(void);
void Korrin32_Destroy(void);

#ifdef __cplusplus
}
#endif

#endif
