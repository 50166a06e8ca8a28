#pragma once
// GLSL bodies shared by desktop GL 3.3 and WebGL2; the renderer prepends the version line and
// the variant defines.
//
// Software GL (and phone GPUs) pay per pixel, so the pixel shaders stay tiny: faces are flat, so
// sun and ambient light are the same at all three corners of a triangle and are worked out per
// vertex.
namespace vx::gl::shaders {

// Fog factor from the offset to the camera: linear from start to end, scaled by the material.
// uFog = start, 1 / (end - start), amount.
inline constexpr const char* kFogFn = R"(
float FogFactor(vec3 toCamera, vec3 fog) {
  return clamp((length(toCamera) - fog.x) * fog.y, 0.0, 1.0) * fog.z;
}
)";

// Variants by define: DOUBLE_SIDED lights back faces with the flipped normal; PIXEL_FOG fogs per
// pixel, for instances big enough that fog changes visibly across one face. Everything else gets
// its fog per vertex, which is exact for things wholly inside or beyond the fog band and within a
// level of colour for small things.
inline constexpr const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
// The instance's world transform as its top three rows (world transforms are affine).
layout(location = 3) in vec4 iRow0;
layout(location = 4) in vec4 iRow1;
layout(location = 5) in vec4 iRow2;
layout(location = 6) in vec4 iTint;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec4 uBase;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uEmissive;
uniform vec2 uShade;  // diffuse amount, unlit
uniform vec3 uFogColor;
uniform vec3 uFog;
out vec4 vColor;
#ifdef DOUBLE_SIDED
out vec3 vBackColor;
#endif
#ifdef PIXEL_FOG
out vec3 vToCamera;
#endif
vec3 Lit(vec3 n, vec3 base) {
  float ndl = max(dot(n, uToSun), 0.0);
  // Sky light from above, a little bounce from below: soft, readable faces.
  vec3 ambient = uAmbient * (0.8 + 0.2 * n.y);
  vec3 light = ambient + uSunColor * ndl * uShade.x;
  return base * mix(light, vec3(1.0), uShade.y) + uEmissive;
}
void main() {
  vec4 p = vec4(aPos, 1.0);
  vec3 w = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
  vec3 n = normalize(vec3(dot(iRow0.xyz, aNormal), dot(iRow1.xyz, aNormal), dot(iRow2.xyz, aNormal)));
  vec4 base = aColor * iTint * uBase;
  vec3 front = Lit(n, base.rgb);
#ifdef DOUBLE_SIDED
  vec3 back = Lit(-n, base.rgb);
#endif
#ifdef PIXEL_FOG
  vToCamera = w - uCamPos;
#else
  float f = FogFactor(w - uCamPos, uFog);
  front = mix(front, uFogColor, f);
#ifdef DOUBLE_SIDED
  back = mix(back, uFogColor, f);
#endif
#endif
  vColor = vec4(front, base.a);
#ifdef DOUBLE_SIDED
  vBackColor = back;
#endif
  gl_Position = uViewProj * vec4(w, 1.0);
}
)";

inline constexpr const char* kMeshFs = R"(
in vec4 vColor;
#ifdef DOUBLE_SIDED
in vec3 vBackColor;
#endif
#ifdef PIXEL_FOG
in vec3 vToCamera;
uniform vec3 uFogColor;
uniform vec3 uFog;
#endif
out vec4 fragColor;
void main() {
#ifdef DOUBLE_SIDED
  vec3 col = gl_FrontFacing ? vColor.rgb : vBackColor;
#else
  vec3 col = vColor.rgb;
#endif
#ifdef PIXEL_FOG
  col = mix(col, uFogColor, FogFactor(vToCamera, uFog));
#endif
  fragColor = vec4(col, vColor.a);
}
)";

// Drawn after the opaque pass at the far plane, so it only shades the pixels nothing covers.
inline constexpr const char* kSkyVs = R"(
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  // The view ray changes linearly across the screen, so it can be interpolated unnormalised.
  vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
  vDir = b.xyz / b.w - a.xyz / a.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFs = R"(
in vec3 vDir;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
  float t = clamp(normalize(vDir).y * 2.2, 0.0, 1.0);
  fragColor = vec4(mix(uHorizon, uTop, sqrt(t)), 1.0);
}
)";

inline constexpr const char* kShadowVs = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iDisc;   // centre xyz, radius
layout(location = 2) in float iOpacity;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec3 uFog;
out vec2 vLocal;
out float vOpacity;
void main() {
  vLocal = aCorner;
  vec3 w = iDisc.xyz + vec3(aCorner.x * iDisc.w, 0.02, aCorner.y * iDisc.w);
  // Discs are small: fog per corner is as good as per pixel.
  vOpacity = iOpacity * (1.0 - FogFactor(w - uCamPos, uFog));
  gl_Position = uViewProj * vec4(w, 1.0);
}
)";

inline constexpr const char* kShadowFs = R"(
in vec2 vLocal;
in float vOpacity;
out vec4 fragColor;
void main() {
  float a = vOpacity * (1.0 - smoothstep(0.45, 1.0, length(vLocal)));
  fragColor = vec4(0.08, 0.1, 0.22, a);
}
)";

// Texts read the atlas by the quad's kind (TextQuad): 0 the texel's own colours (pictures,
// plates), 1 a glyph's coverage in alpha, 2 its outline's share of eight copies in a colour
// channel, turned into the opacity those copies blended over one another would give.
inline constexpr const char* kTextVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aMode;  // kind, ring log
uniform mat4 uViewProj;
uniform vec3 uCamPos;
out vec2 vUv;
out vec4 vColor;
out vec2 vMode;
out vec3 vToCamera;
void main() {
  vUv = aUv;
  vColor = aColor;
  vMode = aMode;
  vToCamera = aPos - uCamPos;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

inline constexpr const char* kTextFs = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vMode;
in vec3 vToCamera;
uniform sampler2D uAtlas;
uniform vec3 uFogColor;
uniform vec3 uFog;
out vec4 fragColor;
void main() {
  vec4 t = texture(uAtlas, vUv);
  vec4 c = vMode.x < 0.5 ? t * vColor
         : vMode.x < 1.5 ? vec4(vColor.rgb, vColor.a * t.a)
                         : vec4(vColor.rgb, 1.0 - exp2(vMode.y * t.r));
  fragColor = vec4(mix(c.rgb, uFogColor, FogFactor(vToCamera, uFog)), c.a);
}
)";

inline constexpr const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aShape;    // half width, half height, corner radius, outline width
layout(location = 5) in vec4 aOutline;
layout(location = 6) in float aMode;    // 0 textured, 1 rounded panel, 2 glyph, 3 outline (ring log in shape.x)
uniform vec2 uScreen;
out vec2 vUv;
out vec2 vLocal;
out vec4 vColor;
out vec4 vShape;
out vec4 vOutline;
out float vMode;
void main() {
  vUv = aUv;
  vLocal = aLocal;
  vColor = aColor;
  vShape = aShape;
  vOutline = aOutline;
  vMode = aMode;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Images, glyphs and outlines (modes 0, 2 and 3).
inline constexpr const char* kUiFs = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
in float vMode;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  vec4 t = texture(uTex, vUv);
  // Text as the labels' shader reads it; screen texts' rings are in green.
  fragColor = vMode < 0.5 ? t * vColor
            : vMode < 2.5 ? vec4(vColor.rgb, vColor.a * t.a)
                          : vec4(vColor.rgb, 1.0 - exp2(vShape.x * t.g));
}
)";

// Rounded panels (mode 1), a program of their own: software GL would read the texture for every
// panel pixel too, whichever branch it takes.
inline constexpr const char* kUiPanelFs = R"(
in vec2 vLocal;
in vec4 vColor;
in vec4 vShape;
in vec4 vOutline;
out vec4 fragColor;
void main() {
  float r = vShape.z;
  vec2 q = abs(vLocal) - vShape.xy + r;
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
  float inside = clamp(0.5 - d, 0.0, 1.0);
  vec4 c = vColor;
  if (vShape.w > 0.0) {
    float fill = clamp(0.5 - (d + vShape.w), 0.0, 1.0);
    c = mix(vOutline, vColor, fill);
  }
  fragColor = vec4(c.rgb, c.a * inside);
}
)";

// A panel's inside, where the shape above gives its fill colour at full coverage.
inline constexpr const char* kUiFlatFs = R"(
in vec4 vColor;
out vec4 fragColor;
void main() {
  fragColor = vColor;
}
)";

}  // namespace vx::gl::shaders
