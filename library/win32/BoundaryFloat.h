#pragma once
// Floating-point values as the host passes them (Exports.h, TWeightArg).
#include "Exports.h"

// The weight as the library computes with it, in extended precision: the
// ten bytes of the 32-bit host's Extended, or the 64-bit host's Double
// widened exactly. Called under the library's TFpuScope: loading a host's
// value onto the x87 unit raises for a signalling NaN, which only the
// library's control word is sure to mask. Out of line, so that the load
// cannot move ahead of the scope's control word.
long double WeightValue(const TWeightArg& Weight);
