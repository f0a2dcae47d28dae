/*
 * Turns the weight's raw bytes into a long double, through a double on x86-64.
 */
#include "BoundaryFloat.h"

#include <cstring>

long double WeightValue(const TWeightArg& Weight) {
#if defined(__x86_64__)
  double Value = 0;
  std::memcpy(&Value, &Weight, sizeof(Value));
  return Value;
#else
  long double Value = 0;
  std::memcpy(&Value, Weight.Bytes, 10);
  return Value;
#endif
}
