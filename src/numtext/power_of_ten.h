// Scaling by powers of ten in x87's rounded steps, for reading and writing number texts.
#pragma once

#include "numtext/extended.h"

/// Powers of ten below this are scaled step by step; larger ones are left to the caller.
inline constexpr int kPowerOfTenLimit = 5120;

/// value times 10^k, 0 <= k < 5120, in three rounded steps: by 10^(k mod 32), by
/// 10^(32 * ((k div 32) mod 16)) and by 10^(512 * (k div 512)), each factor held to 64 bits.
UncheckedExtended MultiplyByPowerOfTen(UncheckedExtended value, int k);

/// value divided by 10^k, in the same three rounded steps.
UncheckedExtended DivideByPowerOfTen(UncheckedExtended value, int k);
