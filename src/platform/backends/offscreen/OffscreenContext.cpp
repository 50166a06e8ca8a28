/*
 * Builds an OpenGL 3.3 core context with no surface and a GlRenderer on top of it. Create goes
 * through display, context, current context and renderer in that order, and a failed step returns
 * null with the reason. Rendering uses the size held here at each call, so Resize takes effect
 * with the next Render. GL calls act on the calling thread's current context, so MakeCurrent must
 * come first when several contexts are in use.
 */
#include "platform/backends/offscreen/OffscreenContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>

namespace vx {
namespace {

void* EglProc(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

std::string EglErrorText(const char* what) {
  char buf[96];
  // eglGetError reports on the latest EGL call in this thread and resets the error, so this must
  // run right after the failure.
  std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04x)", what, static_cast<unsigned>(eglGetError()));
  return buf;
}

}  // namespace

std::unique_ptr<OffscreenContext> OffscreenContext::Create(int width, int height, RendererOptions options,
                                                           std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<OffscreenContext> {
    if (error) *error = why;
    return nullptr;
  };
  // Client extensions are queried without a display, so the platform is checked before one is
  // requested.
  const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (clientExts == nullptr || std::string(clientExts).find("EGL_MESA_platform_surfaceless") == std::string::npos)
    return fail("EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");
  // A plain eglGetDisplay picks a window-system platform that is not there; ask for surfaceless.
  EGLDisplay dpy = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (dpy == EGL_NO_DISPLAY) return fail(EglErrorText("eglGetPlatformDisplay(surfaceless)"));
  EGLint major = 0, minor = 0;
  if (!eglInitialize(dpy, &major, &minor)) return fail(EglErrorText("eglInitialize"));
  // From here on a failed step also runs the destructor, which copes with a context or renderer
  // not yet made.
  auto ctx = std::unique_ptr<OffscreenContext>(new OffscreenContext());
  ctx->display_ = dpy;
  if (!eglBindAPI(EGL_OPENGL_API)) return fail(EglErrorText("eglBindAPI(OpenGL)"));
  // The surface type defaults to window configs; 0 drops that demand, as no surface is made here.
  const EGLint configAttrs[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(dpy, configAttrs, &config, 1, &count) || count == 0) {
    // Surfaceless contexts may also be made without a config.
    config = EGL_NO_CONFIG_KHR;
  }
  const EGLint ctxAttrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                             EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext context = eglCreateContext(dpy, config, EGL_NO_CONTEXT, ctxAttrs);
  if (context == EGL_NO_CONTEXT) return fail(EglErrorText("eglCreateContext(GL 3.3 core)"));
  ctx->context_ = context;
  if (!ctx->MakeCurrent()) return fail(EglErrorText("eglMakeCurrent(surfaceless)"));
  ctx->width_ = width;
  ctx->height_ = height;
  ctx->renderer_ = std::make_unique<GlRenderer>(std::move(options));
  std::string why;
  if (!ctx->renderer_->Init(&EglProc, &why) ) return fail(why);
  return ctx;
}

OffscreenContext::~OffscreenContext() {
  if (display_ == nullptr) return;
  auto* dpy = static_cast<EGLDisplay>(display_);
  if (context_ != nullptr) {
    // Another context may be current on this thread, and the renderer's deletions would then hit
    // that one's objects.
    eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context_));
    renderer_.reset();  // GL objects go while the context is still current
    eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(dpy, static_cast<EGLContext>(context_));
  }
  // The display is shared per process; terminating it would break other live contexts.
}

bool OffscreenContext::MakeCurrent() {
  return eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                        static_cast<EGLContext>(context_)) == EGL_TRUE;
}

void OffscreenContext::Render(const RenderList& list, bool finish) {
  renderer_->Render(list, width_, height_);
  if (finish) gl::Finish();
}

bool OffscreenContext::RenderToPng(const RenderList& list, const std::string& path) {
  Render(list);
  return renderer_->SaveScreenshot(path);
}

std::string OffscreenContext::RendererName() const {
  // GetString gives null without a current context, which becomes an empty string.
  const auto* s = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
  return s ? s : "";
}

}  // namespace vx
