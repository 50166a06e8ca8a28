/*
 * Leaves the format to Texts(), so nothing is rounded here.
 */
#include "shared/ShortNumber.h"

#include "game/Texts.h"

namespace vexa {

std::string ShortNumber(long long n) { return Texts().Short(n); }

}  // namespace vexa
