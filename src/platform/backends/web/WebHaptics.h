#pragma once
// Vibration through the page: phones' browsers buzz on navigator.vibrate; others ignore it.
#include "platform/core/Haptics.h"

namespace vx {

class WebHaptics final : public Haptics {
 public:
  void Vibrate(int milliseconds) override;
};

}  // namespace vx
