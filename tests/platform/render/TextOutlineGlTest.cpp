// The outline drawn in one pass looks like the eight offset copies it replaced: the same texts
// drawn both ways, Latin and Japanese, as world labels and as screen texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/backends/offscreen/OffscreenContext.h"

namespace vx {
namespace {

constexpr int kW = 540, kH = 960;
// How the copies lay round the letters: 0.07 of a label's size out, 0.045 of a screen text's and
// 0.6 of that lower.
constexpr float kRing[8][2] = {{1.f, 0.f},   {-1.f, 0.f},   {0.f, 1.f},    {0.f, -1.f},
                               {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f}, {-0.7f, -0.7f}};
const std::string kJapanese = "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\xE6\x97\xA5\xE6\x9C\xAC";  // "ゲーム日本"

class TextOutlineGl : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::optional<FontFace> cjk = FindFontFace("Noto Sans CJK JP:bold");
    if (!cjk) return;
    cjk->codepoints = {0x30B2, 0x30FC, 0x30E0, 0x65E5, 0x672C};
    RendererOptions o;
    o.fonts = {FontFace{}, *cjk};
    ctx_ = OffscreenContext::Create(kW, kH, o, &why_);
  }
  static void TearDownTestSuite() { ctx_.reset(); }
  void SetUp() override {
    if (!FindFontFace("Noto Sans CJK JP:bold")) GTEST_FAIL() << "no Noto Sans CJK (fonts-noto-cjk)";
    if (!ctx_) GTEST_SKIP() << "EGL surfaceless GL 3.3 unavailable: " << why_;
  }

  std::vector<uint8_t> Draw(const RenderList& l) {
    ctx_->Render(l);
    std::vector<uint8_t> px;
    EXPECT_TRUE(ctx_->ReadPixels(px));
    return px;
  }

  // Screen texts over a light half and a dark half, labels over the sky.
  static RenderList Backdrop(bool panels) {
    RenderList l;
    l.lighting.fogStart = 1000.f;
    l.lighting.fogEnd = 2000.f;
    if (panels) {
      l.Panel({0, 0, 540, 1920}, {0.85f, 0.8f, 0.3f, 1.f});
      l.Panel({540, 0, 540, 1920}, {0.2f, 0.5f, 0.9f, 1.f});
    }
    return l;
  }

  // Each channel averaged over 3 x 3 pixels: what the eye takes in at a glance, without the
  // single-pixel noise of two ways of filtering the same edge.
  static std::vector<float> Soft(const std::vector<uint8_t>& px) {
    std::vector<float> out(px.size(), 0.f);
    for (int y = 1; y + 1 < kH; ++y)
      for (int x = 1; x + 1 < kW; ++x)
        for (int c = 0; c < 3; ++c) {
          float sum = 0.f;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) sum += px[(static_cast<size_t>(y + dy) * kW + (x + dx)) * 4 + c];
          out[(static_cast<size_t>(y) * kW + x) * 4 + c] = sum / 9.f;
        }
    return out;
  }

  // Peak signal to noise of the softened pictures over the pixels the text changed either way, in dB.
  static double Psnr(const std::vector<uint8_t>& bg, const std::vector<uint8_t>& a,
                     const std::vector<uint8_t>& b, int* changed) {
    const std::vector<float> sa = Soft(a), sb = Soft(b);
    double sum = 0.;
    int n = 0;
    for (size_t i = 0; i + 3 < a.size(); i += 4) {
      int moved = 0;
      for (size_t c = 0; c < 3; ++c) moved += std::abs(a[i + c] - bg[i + c]) + std::abs(b[i + c] - bg[i + c]);
      if (moved <= 6) continue;
      ++n;
      for (size_t c = 0; c < 3; ++c) sum += std::pow(static_cast<double>(sa[i + c]) - sb[i + c], 2.);
    }
    *changed = n;
    if (n == 0) return 0.;
    const double mse = sum / (3. * n);
    return mse == 0. ? 99. : 10. * std::log10(255. * 255. / mse);
  }

  static inline std::unique_ptr<OffscreenContext> ctx_;
  static inline std::string why_;
};

TEST_F(TextOutlineGl, OnePassLooksLikeEightCopies) {
  struct Case {
    const char* what;
    std::string text;
    bool screen, billboard;
    float size;
  };
  const Case cases[] = {
      {"gate label", "+10 x2", false, false, 1.6f},
      {"billboard label",
       "-5 \xC3\xB7"
       "2",
       false, true, 1.6f},
      {"Japanese label", kJapanese, false, true, 1.6f},
      {"screen text", "PLAY 25", true, false, 110.f},
      {"small screen text", "LEVEL 7", true, false, 48.f},
      {"Japanese screen text", kJapanese, true, false, 110.f},
  };
  const glm::vec4 ringLabel{0.f, 0.f, 0.f, 0.6f}, ringScreen{0.05f, 0.08f, 0.2f, 0.5f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> bg = Draw(Backdrop(c.screen));
    RenderList once = Backdrop(c.screen), copies = Backdrop(c.screen);
    if (c.screen) {
      const UiRect r{40, 900, 1000, 240};
      once.Text(r, c.text, c.size, glm::vec4(1.f));
      once.ui.back().outlineColor = ringScreen;
      const float d = c.size * 0.045f;
      for (const auto& k : kRing)
        copies.Text({r.x + k[0] * d, r.y + (k[1] - 0.6f) * d, r.w, r.h}, c.text, c.size, ringScreen);
      copies.Text(r, c.text, c.size, glm::vec4(1.f));
    } else {
      TextLabel3D label;
      label.text = c.text;
      label.position = {0.f, 2.f, 6.f};
      label.size = c.size;
      label.billboard = c.billboard;
      label.depthTest = false;
      const glm::mat4 view = once.camera.View();
      const glm::vec3 right =
          c.billboard ? glm::vec3(view[0][0], view[1][0], view[2][0]) : glm::vec3(1.f, 0.f, 0.f);
      const glm::vec3 up =
          c.billboard ? glm::vec3(view[0][1], view[1][1], view[2][1]) : glm::vec3(0.f, 1.f, 0.f);
      for (const auto& k : kRing) {
        TextLabel3D ring = label;
        ring.color = ringLabel;
        ring.position += (right * k[0] + up * k[1]) * (c.size * 0.07f);
        copies.labels.push_back(ring);
      }
      copies.labels.push_back(label);
      label.outline = ringLabel;
      once.labels.push_back(label);
    }
    const std::vector<uint8_t> a = Draw(once), b = Draw(copies);
    if (const char* dir = std::getenv("VEXA_RENDER_DUMP")) {
      ctx_->RenderToPng(once, std::string(dir) + "/" + c.what + " once.png");
      ctx_->RenderToPng(copies, std::string(dir) + "/" + c.what + " copies.png");
    }
    int changed = 0;
    const double psnr = Psnr(bg, a, b, &changed);
    EXPECT_GT(changed, 1000) << "the text is on the screen";
    EXPECT_GT(psnr, 28.) << changed << " pixels";
    std::printf("%s: %.1f dB over %d pixels\n", c.what, psnr, changed);
  }
}

}  // namespace
}  // namespace vx
