/*
 * Keeps the GL context behind OffscreenTarget: Draw renders the list before reading that frame
 * back into rgba, and Save takes its screenshot from the same context. Built without
 * VEXA_HAS_OFFSCREEN, Create returns null with a reason, which makes the fixture skip its tests.
 */
#include "RenderFixture.h"

#if VEXA_HAS_OFFSCREEN
#include "platform/backends/offscreen/OffscreenContext.h"
#endif

namespace vexa::testing {

#if VEXA_HAS_OFFSCREEN
namespace {
class GlTarget : public OffscreenTarget {
 public:
  explicit GlTarget(std::unique_ptr<vx::OffscreenContext> ctx) : ctx_(std::move(ctx)) {}
  bool Draw(const vx::RenderList& list, std::vector<uint8_t>& rgba) override {
    ctx_->Render(list, true);
    return ctx_->ReadPixels(rgba);
  }
  bool Save(const std::string& png) override { return ctx_->GetRenderer().SaveScreenshot(png); }

 private:
  std::unique_ptr<vx::OffscreenContext> ctx_;
};
}  // namespace

std::unique_ptr<OffscreenTarget> OffscreenTarget::Create(int width, int height, std::string* why) {
  auto ctx = vx::OffscreenContext::Create(width, height, {}, why);
  if (!ctx) return nullptr;
  return std::make_unique<GlTarget>(std::move(ctx));
}
#else
std::unique_ptr<OffscreenTarget> OffscreenTarget::Create(int, int, std::string* why) {
  // A caller that doesn't want the reason may pass null.
  if (why) *why = "built without the renderer";
  return nullptr;
}
#endif

}  // namespace vexa::testing
