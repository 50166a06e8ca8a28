#pragma once
// GLSL bodies shared by desktop GL 3.3 and WebGL2; the renderer prepends the version line.
namespace vx::gl::shaders {

inline constexpr const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iTint;
uniform mat4 uViewProj;
uniform vec4 uBase;
out vec3 vNormal;
out vec4 vColor;
out vec3 vWorld;
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 w = m * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = mat3(m) * aNormal;
  vColor = aColor * iTint * uBase;
  gl_Position = uViewProj * w;
}
)";

inline constexpr const char* kMeshFs = R"(
in vec3 vNormal;
in vec4 vColor;
in vec3 vWorld;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec3 uCamPos;
uniform vec3 uEmissive;
uniform vec3 uFog;    // start, end, how much this material fogs
uniform vec2 uShade;  // diffuse amount, unlit
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float ndl = max(dot(n, uToSun), 0.0);
  // Sky light from above, a little bounce from below: soft, readable faces.
  vec3 ambient = uAmbient * (0.8 + 0.2 * n.y);
  vec3 light = ambient + uSunColor * ndl * uShade.x;
  vec3 col = vColor.rgb * mix(light, vec3(1.0), uShade.y) + uEmissive;
  float f = clamp((length(vWorld - uCamPos) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0) * uFog.z;
  fragColor = vec4(mix(col, uFogColor, f), vColor.a);
}
)";

inline constexpr const char* kSkyVs = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

inline constexpr const char* kSkyFs = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
  vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  float t = clamp(dir.y * 2.2, 0.0, 1.0);
  fragColor = vec4(mix(uHorizon, uTop, sqrt(t)), 1.0);
}
)";

inline constexpr const char* kShadowVs = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iDisc;   // centre xyz, radius
layout(location = 2) in float iOpacity;
uniform mat4 uViewProj;
out vec2 vLocal;
out float vOpacity;
out vec3 vWorld;
void main() {
  vLocal = aCorner;
  vOpacity = iOpacity;
  vec3 w = iDisc.xyz + vec3(aCorner.x * iDisc.w, 0.02, aCorner.y * iDisc.w);
  vWorld = w;
  gl_Position = uViewProj * vec4(w, 1.0);
}
)";

inline constexpr const char* kShadowFs = R"(
in vec2 vLocal;
in float vOpacity;
in vec3 vWorld;
uniform vec3 uCamPos;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
  float d = length(vLocal);
  float f = clamp((length(vWorld - uCamPos) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  float a = vOpacity * (1.0 - smoothstep(0.45, 1.0, d)) * (1.0 - f);
  fragColor = vec4(0.08, 0.1, 0.22, a);
}
)";

inline constexpr const char* kTextVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vUv = aUv;
  vColor = aColor;
  vWorld = aPos;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

inline constexpr const char* kTextFs = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform sampler2D uAtlas;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
  vec4 c = texture(uAtlas, vUv) * vColor;
  float f = clamp((length(vWorld - uCamPos) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  fragColor = vec4(mix(c.rgb, uFogColor, f), c.a);
}
)";

inline constexpr const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aShape;    // half width, half height, corner radius, outline width
layout(location = 5) in vec4 aOutline;
layout(location = 6) in float aMode;    // 0 textured, 1 rounded panel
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

inline constexpr const char* kUiFs = R"(
in vec2 vUv;
in vec2 vLocal;
in vec4 vColor;
in vec4 vShape;
in vec4 vOutline;
in float vMode;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  if (vMode < 0.5) {
    fragColor = texture(uTex, vUv) * vColor;
    return;
  }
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

}  // namespace vx::gl::shaders
