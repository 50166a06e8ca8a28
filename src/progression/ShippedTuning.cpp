/*
 * Maps each tuning entry's remote key, not its preference key, to its default as text, integers
 * without a decimal part.
 */
#include "progression/ShippedTuning.h"

#include "platform/core/FloatText.h"
#include "progression/TuningTable.h"

namespace vexa {

std::map<std::string, std::string> ShippedTuning() {
  std::map<std::string, std::string> out;
  for (const TuningValue& v : kTuningTable)
    out[v.remoteKey] = v.isFloat ? vx::ToText(v.defaultValue) : std::to_string(static_cast<int>(v.defaultValue));
  return out;
}

}  // namespace vexa
