// The passes around the batches: sky, blob shadows, 3D labels and the UI.
#include <optional>

#include "platform/render/gl/GlRendererImpl.h"
#include "platform/render/scene/TextFit.h"

namespace vx {

using namespace glr;

// Sets what stays the same for all batches of a view; DrawBatches adds the material's values and
// its fog range. Uniforms belong to a program, so each mesh program needs its own call, and the
// one given here is left bound.
void GlRenderer::Impl::SetFrameUniforms(const MeshProgram& p, const View& v, const Lighting& L) {
  gl::UseProgram(p.id);
  Uniform(p.viewProj, v.viewProj);
  Uniform(p.camPos, v.camPos);
  Uniform(p.toSun, -glm::normalize(L.sunDirection));
  Uniform(p.sunColor, L.sunColor);
  Uniform(p.ambient, L.ambient);
  Uniform(p.fogColor, L.fogColor);
}

// Works out which part of the screen looks above the horizon and runs the sky program inside that
// box alone. Once it draws, it returns with culling, blending and depth writes off, so the passes
// after it must set the state they need.
void GlRenderer::Impl::DrawSky(const View& v, const Lighting& L, int width, int height, FrameStats& stats) {
  const glm::mat4 inv = glm::inverse(v.viewProj);
  // Takes the point back to the near and the far plane and returns the height gained between them:
  // above zero, the ray through that point looks up.
  auto rayUp = [&](glm::vec2 ndc) {
    const glm::vec4 a = inv * glm::vec4(ndc, -1.f, 1.f), b = inv * glm::vec4(ndc, 1.f, 1.f);
    return b.y / b.w - a.y / a.w;
  };
  const glm::vec2 corners[4] = {{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}};
  float up[4];
  for (int k = 0; k < 4; ++k) up[k] = rayUp(corners[k]);
  // The box starts inside out, so the first point added replaces both ends. If none is added, `hi`
  // stays below `lo`, which is the sign that no sky is in view.
  glm::vec2 lo(2.f), hi(-2.f);
  for (int k = 0; k < 4; ++k) {
    const int n = (k + 1) % 4;
    if (up[k] > 0.f) {
      lo = glm::min(lo, corners[k]);
      hi = glm::max(hi, corners[k]);
    }
    if ((up[k] > 0.f) != (up[n] > 0.f)) {  // the horizon crosses this edge
      // The height gained changes evenly along an edge, so the crossing lies at its share of the
      // difference: 3 at one corner and -1 at the other put it 0.75 of the way along. Just one of
      // the two is above zero, so the divisor cannot be zero.
      const glm::vec2 at = glm::mix(corners[k], corners[n], up[k] / (up[k] - up[n]));
      lo = glm::min(lo, at);
      hi = glm::max(hi, at);
    }
  }
  const bool finite = std::isfinite(lo.x) && std::isfinite(lo.y) && std::isfinite(hi.x) && std::isfinite(hi.y);
  if (finite && (hi.x < lo.x || hi.y < lo.y)) return;  // looking down: no sky on screen
  gl::Disable(GL_CULL_FACE);
  gl::Disable(GL_BLEND);
  gl::DepthMask(GL_FALSE);
  // A value that is not finite cannot be cast to a pixel, so in that case the sky is drawn over
  // the whole screen without a scissor.
  if (finite) {
    const auto px = [](float ndc, int size) { return (ndc * 0.5f + 0.5f) * static_cast<float>(size); };
    // The box is rounded outwards and widened by a pixel, so rounding leaves no gap along the
    // horizon, then held to the screen. On a screen 1080 high with the horizon at 0, it starts at
    // row 539.
    const int x0 = std::max(0, static_cast<int>(std::floor(px(lo.x, width))) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(px(lo.y, height))) - 1);
    const int x1 = std::min(width, static_cast<int>(std::ceil(px(hi.x, width))) + 1);
    const int y1 = std::min(height, static_cast<int>(std::ceil(px(hi.y, height))) + 1);
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
  }
  gl::UseProgram(sky.id);
  Uniform(sky.Loc("uInvViewProj"), inv);
  Uniform(sky.Loc("uTop"), L.skyTop);
  Uniform(sky.Loc("uHorizon"), L.skyHorizon);
  gl::BindVertexArray(emptyVao);
  gl::DrawArrays(GL_TRIANGLES, 0, 3);
  // Left on, the scissor would also cut the draws and clears that follow.
  gl::Disable(GL_SCISSOR_TEST);
  stats.drawCalls++;
  stats.triangles++;
}

// Draws the discs that Prepare gathered from the shadow casters and from the list's own blob
// shadows, so Prepare must have run for the same view first.
void GlRenderer::Impl::DrawShadows(const View& v, const Lighting& L, FrameStats& stats) {
  if (shadowData.empty()) return;
  gl::Enable(GL_BLEND);
  gl::DepthMask(GL_FALSE);
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_POLYGON_OFFSET_FILL);
  // Pulls the discs a little towards the camera in depth, so that those lying flat on the ground
  // do not flicker against it. It is switched off again below, as it would shift other filled
  // triangles too.
  gl::PolygonOffset(-1.f, -2.f);
  gl::UseProgram(shadow.id);
  Uniform(shadow.Loc("uViewProj"), v.viewProj);
  Uniform(shadow.Loc("uCamPos"), v.camPos);
  Uniform(shadow.Loc("uFog"), FogParams(L, 1.f));
  gl::BindVertexArray(shadowVao);
  StreamBuffer(GL_ARRAY_BUFFER, shadowVbo, shadowCap, shadowData.data(), shadowData.size() * sizeof(ShadowData));
  gl::DrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(shadowData.size()));
  gl::Disable(GL_POLYGON_OFFSET_FILL);
  stats.drawCalls++;
  stats.triangles += 2 * shadowData.size();
}

// Draws the labels of one kind, depth tested or not, and passes over the others, so showing both
// kinds takes two calls. The letters become triangles in world space, gathered by atlas page so
// that each page in use costs one draw call.
void GlRenderer::Impl::DrawLabels(const RenderList& list, const View& v, bool depthTested, FrameStats& stats) {
  if (list.labels.empty()) return;
  const Lighting& L = list.lighting;
  // One run per page of the atlas.
  const size_t pages = atlas.size();
  labelRuns.resize(pages);
  for (auto& run : labelRuns) run.clear();
  // GLM indexes columns first, so these are the first two rows of the view matrix, which are the
  // camera's right and up directions in world space. A billboard laid out along them faces the
  // screen.
  const glm::vec3 camRight(v.view[0][0], v.view[1][0], v.view[2][0]);
  const glm::vec3 camUp(v.view[0][1], v.view[1][1], v.view[2][1]);
  for (const TextLabel3D& label : list.labels) {
    if (label.depthTest != depthTested) continue;
    const TextLayout layout = font.Layout(label.text, label.size, label.color, label.align);
    // Centre on the visible letters: cap height down to the last baseline.
    const float lastBaseline = layout.min.y - font.Descent(label.size);
    // With a scaled ascent of 1 and one line whose baseline is at 0, the letters reach from 0 to
    // 0.78 and the shift is -0.39, which puts their middle on the label's position.
    const float yShift = -(font.Ascent(label.size) * 0.78f + lastBaseline) * 0.5f;
    const glm::vec3 right = label.billboard ? camRight : label.orientation * glm::vec3(1, 0, 0);
    const glm::vec3 up = label.billboard ? camUp : label.orientation * glm::vec3(0, 1, 0);
    auto at = [&](float x, float y) { return label.position + right * x + up * (y + yShift); };
    if (label.plate.w > 0.f && !layout.quads.empty()) {
      // Round the visible letters, a little wider than tall.
      const float capTop = font.Ascent(label.size) * 0.78f;
      const float padX = label.size * 0.22f, padY = label.size * 0.12f;
      const glm::vec2 lo{layout.min.x - padX, lastBaseline - padY}, hi{layout.max.x + padX, capTop + padY};
      const glm::vec2 w = font.WhiteUv();
      const TextVertex a{at(lo.x, lo.y), w, label.plate, {}}, b{at(hi.x, lo.y), w, label.plate, {}},
          c{at(hi.x, hi.y), w, label.plate, {}}, d{at(lo.x, hi.y), w, label.plate, {}};
      // Page 0 is drawn first, so the plate lies under its own letters whichever page they are on.
      // It samples a white spot of the atlas and so shares the letters' program.
      labelRuns[0].insert(labelRuns[0].end(), {a, b, c, a, c, d});
    }
    textQuads.clear();
    AppendTextQuads(layout, label.size, kLabelOutline, label.outline, textQuads);
    for (const TextQuad& q : textQuads) {
      const glm::vec2 mode{static_cast<float>(q.kind), q.ringLog};
      const TextVertex v00{at(q.p0.x, q.p0.y), q.uv0, q.color, mode};
      const TextVertex v10{at(q.p1.x, q.p0.y), {q.uv1.x, q.uv0.y}, q.color, mode};
      const TextVertex v11{at(q.p1.x, q.p1.y), q.uv1, q.color, mode};
      const TextVertex v01{at(q.p0.x, q.p1.y), {q.uv0.x, q.uv1.y}, q.color, mode};
      std::vector<TextVertex>& run = labelRuns[static_cast<size_t>(q.page)];
      run.insert(run.end(), {v00, v10, v11, v00, v11, v01});
    }
  }
  textVerts.clear();
  // The pages are joined in order, and the draw loop below counts `first` up in the same order;
  // the two must agree.
  for (const auto& run : labelRuns) textVerts.insert(textVerts.end(), run.begin(), run.end());
  if (textVerts.empty()) return;
  gl::Enable(GL_BLEND);
  gl::DepthMask(GL_FALSE);
  gl::Disable(GL_CULL_FACE);
  if (depthTested) gl::Enable(GL_DEPTH_TEST);
  else gl::Disable(GL_DEPTH_TEST);
  gl::UseProgram(text.id);
  Uniform(text.Loc("uViewProj"), v.viewProj);
  Uniform(text.Loc("uCamPos"), v.camPos);
  Uniform(text.Loc("uFogColor"), L.fogColor);
  Uniform(text.Loc("uFog"), FogParams(L, 1.f));
  gl::Uniform1i(text.Loc("uAtlas"), 0);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindVertexArray(textVao);
  StreamBuffer(GL_ARRAY_BUFFER, textVbo, textCap, textVerts.data(), textVerts.size() * sizeof(TextVertex));
  size_t first = 0;
  for (size_t r = 0; r < labelRuns.size(); ++r) {
    const size_t count = labelRuns[r].size();
    if (count == 0) continue;
    gl::BindTexture(GL_TEXTURE_2D, atlas[r]);
    gl::DrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(count));
    stats.drawCalls++;
    first += count;
  }
  stats.triangles += textVerts.size() / 3;
}

// Draws the items from `from` up to but not including `to`, so a caller can put an overlay between
// two parts of the list. The depth test is off and list order alone decides what covers what: the
// first loop builds vertices and ranges in that order, the second draws the ranges unsorted.
void GlRenderer::Impl::DrawUi(const RenderList& list, size_t from, size_t to, int width, int height,
                              FrameStats& stats) {
  if (from >= to) return;
  const CanvasFit fit = FitCanvas(width, height);
  uiVerts.clear();
  // Runs of one texture, or of panels' rims and insides, which have programs of their own.
  constexpr GLuint kRimProgram = 0, kFlatProgram = ~0u;
  struct Range {
    GLuint tex;
    size_t first, count;
  };
  std::vector<Range> ranges;
  // Must come before `quad`, which counts its vertices into the last range. Neighbours with the
  // same texture share a range, but an earlier range is never taken up again, as that would change
  // the drawing order.
  auto use = [&](GLuint tex) {
    if (ranges.empty() || ranges.back().tex != tex) ranges.push_back({tex, uiVerts.size(), 0});
  };
  // `centre`: where the shape's local coordinates start (a panel's middle), the quad's own by default.
  auto quad = [&](glm::vec2 p0, glm::vec2 p1, glm::vec2 uv0, glm::vec2 uv1, const glm::vec4& color,
                  const glm::vec4& shape, const glm::vec4& outline, float mode,
                  std::optional<glm::vec2> centre = std::nullopt) {
    const glm::vec2 c = centre.value_or((p0 + p1) * 0.5f);
    auto vert = [&](float x, float y, float u, float w) {
      return UiVertex{{x, y}, {u, w}, glm::vec2(x, y) - c, color, shape, outline, mode};
    };
    const UiVertex a = vert(p0.x, p0.y, uv0.x, uv0.y), b = vert(p1.x, p0.y, uv1.x, uv0.y),
                   cc = vert(p1.x, p1.y, uv1.x, uv1.y), e = vert(p0.x, p1.y, uv0.x, uv1.y);
    uiVerts.insert(uiVerts.end(), {a, b, cc, a, cc, e});
    ranges.back().count += 6;
  };
  for (size_t i = from; i < to; ++i) {
    const UiItem& it = list.ui[i];
    const glm::vec2 p0 = CanvasToPixel(fit, {it.rect.x, it.rect.y});
    const glm::vec2 p1 = CanvasToPixel(fit, {it.rect.x + it.rect.w, it.rect.y + it.rect.h});
    switch (it.kind) {
      case UiItem::Kind::Panel: {
        const glm::vec2 half = (p1 - p0) * 0.5f, c = (p0 + p1) * 0.5f;
        // Held to half the shorter side: a radius of 30 on a panel of 100 by 40 pixels becomes 20
        // and gives fully round ends.
        const float r = std::min(it.cornerRadius * fit.scale, std::min(half.x, half.y));
        const glm::vec4 shape{half.x, half.y, r, it.outlineWidth * fit.scale};
        // One pixel of margin for the anti-aliased edge. Further in than the corners and the
        // border reach, every pixel is the plain fill: a flat program draws it, the rim the rest.
        const glm::vec2 o0 = p0 - 1.f, o1 = p1 + 1.f;
        // With a radius of 20 and a border of 4 the inside starts 25 pixels in from each edge, so
        // a panel of 300 by 100 has a flat part of 250 by 50.
        const glm::vec2 i0 = p0 + (r + shape.w + 1.f), i1 = p1 - (r + shape.w + 1.f);
        use(kRimProgram);
        // Also catches panels with no inside at all, where `i1` lies before `i0`.
        if (i1.x - i0.x < 16.f || i1.y - i0.y < 16.f) {
          quad(o0, o1, {}, {}, it.color, shape, it.outlineColor, 1.f, c);
          break;
        }
        // The bottom and top strips take the full width, the sides just the height between them.
        // The pieces must not overlap, or a see-through panel would be blended twice there.
        quad(o0, {o1.x, i0.y}, {}, {}, it.color, shape, it.outlineColor, 1.f, c);
        quad({o0.x, i1.y}, o1, {}, {}, it.color, shape, it.outlineColor, 1.f, c);
        quad({o0.x, i0.y}, {i0.x, i1.y}, {}, {}, it.color, shape, it.outlineColor, 1.f, c);
        quad({i1.x, i0.y}, {o1.x, i1.y}, {}, {}, it.color, shape, it.outlineColor, 1.f, c);
        use(kFlatProgram);
        quad(i0, i1, {}, {}, it.color, shape, it.outlineColor, 1.f, c);
        break;
      }
      case UiItem::Kind::Image:
        if (it.image == nullptr) break;
        use(ImageTexture(*it.image));
        // `p0` is the lower left corner, so v = 0, the first row of the texture, lands at the top.
        quad(p0, p1, {0, 1}, {1, 0}, it.color, {}, {}, 0.f);
        break;
      case UiItem::Kind::Text: {
        const UiRect& r = it.rect;
        float size = it.fontSize;
        TextLayout layout = font.Layout(it.text, size, it.color, it.align);
        // Fitting runs only when the text overflows at its own size. It may change both the text
        // and the size, and the new size has to be used for the origin, shadow and outline below.
        if (!LayoutFits(layout, {r.w, r.h})) {
          const FittedText fitted = FitText(font, it.text, size, {r.w, r.h}, it.minFontSize, it.wrap);
          size = fitted.size;
          layout = font.Layout(fitted.text, size, it.color, it.align);
        }
        const glm::vec2 origin = font.Origin(layout, size, it.align, it.valign, {r.x, r.y}, {r.w, r.h});
        textQuads.clear();
        // Added before the letters so that it lies under them. At size 50 it is moved 2.5 to the
        // right and 3 down.
        if (it.shadowColor.w > 0.f) AppendTextCopy(layout, {size * 0.05f, -size * 0.06f}, it.shadowColor, textQuads);
        AppendTextQuads(layout, size, kScreenOutline, it.outlineColor, textQuads);
        for (const TextQuad& q : textQuads) {
          use(atlas[static_cast<size_t>(q.page)]);
          const float mode = q.kind == TextQuad::Kind::Texel ? 0.f : q.kind == TextQuad::Kind::Glyph ? 2.f : 3.f;
          quad(CanvasToPixel(fit, origin + q.p0), CanvasToPixel(fit, origin + q.p1), q.uv0, q.uv1, q.color,
               {q.ringLog, 0.f, 0.f, 0.f}, {}, mode);
        }
        break;
      }
    }
  }
  if (uiVerts.empty()) return;
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_BLEND);
  // The draw loop merely switches programs, so all three get the screen size beforehand. `ui` is
  // bound last, to match the value `program` starts with.
  for (const Program* p : {&uiPanel, &uiFlat}) {
    gl::UseProgram(p->id);
    gl::Uniform2f(p->Loc("uScreen"), static_cast<float>(width), static_cast<float>(height));
  }
  gl::UseProgram(ui.id);
  gl::Uniform2f(ui.Loc("uScreen"), static_cast<float>(width), static_cast<float>(height));
  gl::Uniform1i(ui.Loc("uTex"), 0);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindVertexArray(uiVao);
  StreamBuffer(GL_ARRAY_BUFFER, uiVbo, uiCap, uiVerts.data(), uiVerts.size() * sizeof(UiVertex));
  GLuint program = ui.id;
  for (const Range& r : ranges) {
    if (r.count == 0) continue;
    const bool textured = r.tex != kRimProgram && r.tex != kFlatProgram;
    const GLuint want = textured ? ui.id : r.tex == kRimProgram ? uiPanel.id : uiFlat.id;
    if (want != program) gl::UseProgram(program = want);
    if (textured) gl::BindTexture(GL_TEXTURE_2D, r.tex);
    gl::DrawArrays(GL_TRIANGLES, static_cast<GLint>(r.first), static_cast<GLsizei>(r.count));
    stats.drawCalls++;
  }
  stats.triangles += uiVerts.size() / 3;
}

// A model on a screen: its own camera, inside its rectangle, over what the UI drew so far.
void GlRenderer::Impl::DrawOverlay(const RenderList& list, const UiOverlay& ov, int width, int height,
                                   FrameStats& stats) {
  const CanvasFit fit = FitCanvas(width, height);
  const glm::vec2 p0 = CanvasToPixel(fit, {ov.rect.x, ov.rect.y});
  const glm::vec2 p1 = CanvasToPixel(fit, {ov.rect.x + ov.rect.w, ov.rect.y + ov.rect.h});
  const int x0 = std::max(0, static_cast<int>(std::floor(p0.x))), y0 = std::max(0, static_cast<int>(std::floor(p0.y)));
  const int x1 = std::min(width, static_cast<int>(std::ceil(p1.x))), y1 = std::min(height, static_cast<int>(std::ceil(p1.y)));
  if (x1 <= x0 || y1 <= y0 || ov.instances.empty()) return;
  // The camera frames the whole rectangle, also where the screen cuts it off.
  const int fx = static_cast<int>(std::floor(p0.x)), fy = static_cast<int>(std::floor(p0.y));
  const int fw = static_cast<int>(std::ceil(p1.x)) - fx, fh = static_cast<int>(std::ceil(p1.y)) - fy;
  overlayList.Clear();
  overlayList.instances = ov.instances;
  overlayList.lighting = list.lighting;
  // Prepare works from these values too: for a model nearer than this it picks neither per-pixel
  // fog nor the `fogged` mesh. The lighting is a copy, so the scene's own fog stays as it was.
  overlayList.lighting.fogStart = 1e6f;  // a model close up has no haze
  overlayList.lighting.fogEnd = 2e6f;
  View v;
  v.view = ov.camera.View();
  v.proj = ov.camera.Projection(static_cast<float>(fw) / static_cast<float>(fh));
  v.viewProj = v.proj * v.view;
  v.height = fh;
  const glm::mat4 camToWorld = glm::inverse(v.view);
  v.camPos = glm::vec3(camToWorld[3]);
  // This camera looks along its own +z, so the third column is taken without a minus sign. Prepare
  // sorts by the depth along it.
  v.forward = glm::normalize(glm::vec3(camToWorld[2]));
  // The viewport may hang over the screen's edge while the scissor holds the visible part: a
  // rectangle from -50 to 250 gives a viewport 300 wide and a scissor from 0 to 250, so the model
  // is cut off, not squeezed.
  gl::Viewport(fx, fy, fw, fh);
  gl::Enable(GL_SCISSOR_TEST);
  gl::Scissor(x0, y0, x1 - x0, y1 - y0);
  // A depth clear does nothing while depth writes are off. It drops the depths drawn earlier, so
  // they cannot hide the model, and the scissor keeps it inside the rectangle.
  gl::DepthMask(GL_TRUE);
  gl::Clear(GL_DEPTH_BUFFER_BIT);
  // Replaces the items, batches and instance data of the previous view, so the scene's own batches
  // must be drawn before this.
  Prepare(overlayList, v);
  for (const glr::MeshProgram& p : mesh) SetFrameUniforms(p, v, overlayList.lighting);
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::Disable(GL_BLEND);
  gl::FrontFace(GL_CW);
  gl::CullFace(GL_BACK);
  // Prepare puts opaque batches before blended ones, so the first key with its top bit set marks
  // the border; with none, this is the number of batches and the blended pass is left out.
  const auto firstBlended = static_cast<size_t>(
      std::find_if(batches.begin(), batches.end(), [&](const Batch& b) { return (items[b.first].key >> 63) != 0; }) -
      batches.begin());
  DrawBatches(overlayList, 0, firstBlended, stats);
  if (firstBlended < batches.size()) {
    gl::Enable(GL_BLEND);
    gl::DepthMask(GL_FALSE);
    DrawBatches(overlayList, firstBlended, batches.size(), stats);
    gl::DepthMask(GL_TRUE);
  }
  // The UI items that follow need the full screen again; DrawUi sets depth test, culling and
  // blending itself.
  gl::Disable(GL_SCISSOR_TEST);
  gl::Viewport(0, 0, width, height);
}

}  // namespace vx
