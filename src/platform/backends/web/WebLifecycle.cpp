/*
 * Turns the page's visibility, pagehide and pageshow events into onBackground and onForeground
 * calls on the latest WebLifecycle made, held in current. Leaving a page can raise more than one
 * of these events, so Hidden and Shown compare with background_ and run a hook only when the state
 * changes.
 */
#include "platform/backends/web/WebLifecycle.h"

#include <emscripten.h>
#include <emscripten/html5.h>

namespace vx {

namespace {

WebLifecycle* current = nullptr;

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  if (!current) return EM_FALSE;
  if (e->hidden)
    current->Hidden();
  else
    current->Shown();
  return EM_FALSE;
}

}  // namespace

extern "C" {
// pagehide has no callback of its own in the toolchain; the page calls these.
EMSCRIPTEN_KEEPALIVE void vx_web_pagehide() {
  if (current) current->Hidden();
}
EMSCRIPTEN_KEEPALIVE void vx_web_pageshow() {
  if (current) current->Shown();
}
}

WebLifecycle::WebLifecycle() {
  current = this;
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
  EM_ASM({
    window.addEventListener('pagehide', function() { Module['_vx_web_pagehide'](); });
    window.addEventListener('pageshow', function(e) {
      // persisted marks a page restored from the back/forward cache; a normal load is not a return
      // to the foreground.
      if (e.persisted && document.visibilityState === 'visible') Module['_vx_web_pageshow']();
    });
  });
  EmscriptenVisibilityChangeEvent state;
  // Set directly, as no hook is attached yet during construction; a page opened in a hidden tab
  // shows this through inBackground.
  if (emscripten_get_visibility_status(&state) == EMSCRIPTEN_RESULT_SUCCESS && state.hidden) background_ = true;
}

WebLifecycle::~WebLifecycle() {
  if (current == this) current = nullptr;
}

void WebLifecycle::Hidden() {
  if (background_) return;
  background_ = true;
  if (onBackground) onBackground();
}

void WebLifecycle::Shown() {
  if (!background_) return;
  background_ = false;
  if (onForeground) onForeground();
}

}  // namespace vx
