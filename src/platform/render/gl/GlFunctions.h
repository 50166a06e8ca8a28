/*
 * Keeps the GL entry points in one macro list and expands it wherever something is needed per
 * function: here to declare the pointers, in the source file to define and to load them. The
 * pointers live in vx::gl under their GL names without the prefix, so calls read gl::Clear(...).
 * They are plain globals shared by the whole renderer and start out null, so Load has to succeed,
 * with a GL context the loader can serve, before the first call through them.
 */
#pragma once
// The GL 3.3 core entry points the renderer uses, loaded at run time from the backend's
// proc-address function (GLFW or EGL) so nothing links against a GL library directly.
#include <GL/glcorearb.h>

namespace vx::gl {

// Each row gives a pointer type and a name without the "gl" prefix, handed to whatever macro is
// passed as X. For instance, the Clear row declares `extern PFNGLCLEARPROC Clear;` and is looked
// up as "glClear". To use another GL function, add a row; declaration, definition and loading
// follow from it. The type must be the one that belongs to the name, since the loaded address is
// cast to it unchecked. Every row but the last needs its trailing backslash, or the list ends
// there. A row also makes its function required: Load fails when it is absent.
#define VX_GL_FUNCTIONS(X)                                              \
  X(PFNGLGETSTRINGPROC, GetString)                                      \
  X(PFNGLGETINTEGERVPROC, GetIntegerv)                                  \
  X(PFNGLGETERRORPROC, GetError)                                        \
  X(PFNGLVIEWPORTPROC, Viewport)                                        \
  X(PFNGLSCISSORPROC, Scissor)                                          \
  X(PFNGLCLEARCOLORPROC, ClearColor)                                    \
  X(PFNGLCLEARPROC, Clear)                                              \
  X(PFNGLENABLEPROC, Enable)                                            \
  X(PFNGLDISABLEPROC, Disable)                                          \
  X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                      \
  X(PFNGLDEPTHMASKPROC, DepthMask)                                      \
  X(PFNGLDEPTHFUNCPROC, DepthFunc)                                      \
  X(PFNGLCULLFACEPROC, CullFace)                                        \
  X(PFNGLFRONTFACEPROC, FrontFace)                                      \
  X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                              \
  X(PFNGLCREATESHADERPROC, CreateShader)                                \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                                \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                              \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                                  \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                        \
  X(PFNGLDELETESHADERPROC, DeleteShader)                                \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                              \
  X(PFNGLATTACHSHADERPROC, AttachShader)                                \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                                  \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                      \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                              \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                                    \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                    \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                                      \
  X(PFNGLUNIFORM1FPROC, Uniform1f)                                      \
  X(PFNGLUNIFORM2FPROC, Uniform2f)                                      \
  X(PFNGLUNIFORM3FPROC, Uniform3f)                                      \
  X(PFNGLUNIFORM4FPROC, Uniform4f)                                      \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                        \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                          \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                          \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                    \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                                    \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                                    \
  X(PFNGLBUFFERDATAPROC, BufferData)                                    \
  X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                              \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                              \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                  \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)          \
  X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)                  \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)                                    \
  X(PFNGLDRAWARRAYSINSTANCEDPROC, DrawArraysInstanced)                  \
  X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced)              \
  X(PFNGLGENTEXTURESPROC, GenTextures)                                  \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                                  \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                    \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                              \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                            \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                              \
  X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                            \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                                  \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                          \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                          \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)          \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)            \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                    \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                        \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                        \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                  \
  X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample) \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                  \
  X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                          \
  X(PFNGLREADPIXELSPROC, ReadPixels)                                    \
  X(PFNGLREADBUFFERPROC, ReadBuffer)                                    \
  X(PFNGLDRAWBUFFERSPROC, DrawBuffers)                                  \
  X(PFNGLFINISHPROC, Finish)                                            \
  X(PFNGLFLUSHPROC, Flush)

// The extern matters: this header is included by several source files, and without it each would
// define its own copy of the pointers and the link would fail. The helper macro is removed again
// right after use, so it does not leak into the files that include this one.
#define VX_GL_DECLARE(type, name) extern type name;
VX_GL_FUNCTIONS(VX_GL_DECLARE)
#undef VX_GL_DECLARE

using ProcLoader = void* (*)(const char* name);

// Loads every entry point; on failure names the first missing one in `missing`.
bool Load(ProcLoader loader, const char** missing = nullptr);
// True only after a Load that found every entry. A new call to Load resets it first, so a failed
// reload reads as not loaded even though some pointers may be set.
bool Loaded();

}  // namespace vx::gl
