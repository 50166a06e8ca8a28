#include "platform/backends/web/WebHaptics.h"

#include <emscripten.h>

namespace {
// Browsers without the call (desktop Safari, iOS) simply have no buzz.
EM_JS(void, PageVibrate, (int ms), {
  if (navigator.vibrate) navigator.vibrate(ms);
});
}  // namespace

namespace vx {

void WebHaptics::Vibrate(int milliseconds) {
  if (milliseconds > 0) PageVibrate(milliseconds);
}

}  // namespace vx
