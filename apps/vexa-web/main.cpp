// vexa in the browser: the game on the page's canvas, driven by the browser's frame callback.
// The page (web/index.html) shows the loading screen, the no-WebGL2 message, and with
// ?automation exposes window.vexa.command on top of vexa_command below.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../vexa/View.h"
#include "ReplayPlayer.h"
#include "assets/text/Glyphs.h"
#include "automation/ScriptRunner.h"
#include "automation/bot/Session.h"
#include "automation/replay/AttemptRecorder.h"
#include "automation/replay/ReplayFile.h"
#include "platform/backends/web/WebAudio.h"
#include "platform/backends/web/WebCanvas.h"
#include "platform/backends/web/WebHaptics.h"
#include "platform/backends/web/WebLifecycle.h"
#include "platform/backends/web/WebPointer.h"
#include "platform/backends/web/WebStorage.h"
#include "platform/core/Log.h"
#include "platform/core/WholeFrames.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/services/AdSettings.h"
#include "platform/storage/PrefStore.h"
#include "platform/text/Localization.h"
#include "platform/ui/Relabel.h"
#include "screens/ReplayShelf.h"

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr const char* kProfileFolder = "/vexa";
// Packed with the page's data; tuning.json is written here by the page when the site has one.
constexpr const char* kFontPath = "/data/DejaVuSans-Bold.ttf";
constexpr const char* kTuningPath = "/tuning.json";
// A CJK language's face, fetched from the site when that language is chosen.
constexpr const char* kGlyphsFolder = "/glyphs";
// The string tables the game was not built with (all but English), written here by the page.
constexpr const char* kStringsFolder = "/strings";

// The game's last attempt, recorded as the desktop game records each one, kept in memory until the
// next ends; the settings screen hands it to the page, which gzips it and offers it as a download.
class LastAttempt final : public vexa::ReplayShelf {
 public:
  explicit LastAttempt(vexa::bot::Session& session)
      : recorder_(session, [this](const vexa::replay::Replay& replay) {
          text_ = vexa::replay::ToText(replay);
          name_ = vexa::replay::SavedName(replay.header);
        }) {}
  bool HasLast() const override { return !text_.empty(); }
  std::optional<std::string> SaveLast() override;

 private:
  std::string text_;  // the JSON lines
  std::string name_;
  vexa::replay::AttemptRecorder recorder_;  // last: it may hand on an attempt as it goes
};

struct Page {
  vx::WebCanvas canvas;
  std::unique_ptr<vx::WebPointer> pointer;
  std::unique_ptr<vx::WebLifecycle> lifecycle;
  std::unique_ptr<vx::GlRenderer> renderer;
  std::unique_ptr<vexa::bot::Session> session;
  std::unique_ptr<vexa::ScriptRunner> automation;
  std::unique_ptr<LastAttempt> attempts;
  vx::WholeFrames frames;
  vx::RenderList list;
  double last = 0.0;
  bool firstFrameShown = false;
  std::string reply;
  std::string glyphScript = "latin";   // the script whose faces the font holds, or is fetching
  std::vector<std::string> glyphFiles;  // the faces fetched so far, in kGlyphsFolder
  // Frame pacing, for lowering the resolution on a device that cannot keep up.
  int pacedFrames = 0;
  double pacedSeconds = 0.0;
  int textsVersion = -1;  // the language whose glyphs and page words are in place
  std::vector<std::string> stringsAsked;  // the languages whose table the page is fetching
};

Page* page = nullptr;

}  // namespace

vexa::web::PageReplay* vexa::web::pageReplay = nullptr;

namespace {

// The page's URL settings: ?seed=N, ?automation, ?renderScale=auto|S.
EM_JS(int, PageHasAutomation, (), { return new URLSearchParams(location.search).has('automation') ? 1 : 0; });
EM_JS(double, PageSeed, (), {
  var s = new URLSearchParams(location.search).get('seed');
  var n = s === null ? NaN : Number(s);
  return Number.isInteger(n) && n >= 0 ? n : -1;
});
// ?lang=CODE on its first line (empty without one), then the browser's languages, one a line;
// the caller frees it.
EM_JS(char*, PageLanguages, (), {
  var lines = [new URLSearchParams(location.search).get("lang") || ""];
  var wishes = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ""];
  var newline = String.fromCharCode(10);
  for (var i = 0; i < wishes.length; ++i) lines.push(String(wishes[i]).split(newline).join(""));
  var text = lines.join(newline), size = lengthBytesUTF8(text) + 1, at = _malloc(size);
  stringToUTF8(text, at, size);
  return at;
});
// The page's own words (turn your phone) follow the game's language.
EM_JS(void, PageLanguage, (const char* code), {
  if (Module['vexaLanguage']) Module['vexaLanguage'](UTF8ToString(code));
});
// The address's render scale as text, or an empty text; freed by the caller.
EM_JS(char*, PageRenderScale, (), {
  var s = new URLSearchParams(location.search).get('renderScale');
  return allocateUTF8(s === null ? "" : s);
});
EM_JS(void, PageFail, (const char* why), {
  if (Module['vexaFail']) Module['vexaFail'](UTF8ToString(why));
});
EM_JS(void, PageReady, (int automation), {
  if (Module['vexaReady']) Module['vexaReady'](automation !== 0);
});

// The site's face file for a script, by its versioned URL (so the service worker keeps it for
// offline play), into the file system; the game hears back through vexa_glyphs_arrived.
EM_JS(void, FetchGlyphs, (const char* name, const char* folder), {
  var file = UTF8ToString(name), dir = UTF8ToString(folder);
  var url = Module['locateFile'] ? Module['locateFile'](file, "") : file;
  fetch(url).then(function (r) {
    if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
    return r.arrayBuffer();
  }).then(function (data) {
    FS.mkdirTree(dir);
    FS.writeFile(dir + '/' + file, new Uint8Array(data));
    if (navigator.serviceWorker) {
      navigator.serviceWorker.ready.then(function (r) { r.active && r.active.postMessage({keep: file}); });
    }
    Module.ccall('vexa_glyphs_arrived', null, ['string', 'number'], [file, 1]);
  }).catch(function (e) {
    console.warn('vexa: ' + file + ' could not be loaded (' + e.message + ')');
    Module.ccall('vexa_glyphs_arrived', null, ['string', 'number'], [file, 0]);
  });
});
// The page fetches a language's table into kStringsFolder; the game hears back through
// vexa_strings_arrived.
EM_JS(void, FetchStrings, (const char* code), {
  if (Module['vexaStrings']) Module['vexaStrings'](UTF8ToString(code));
});
// What the page can see of the font: the script it draws and its atlas pages, for the tests.
EM_JS(void, ShowGlyphs, (const char* script, int pages), {
  Module['vexaGlyphs'] = {script: UTF8ToString(script), pages: pages};
});

// The packed face was cut down to the Latin-script tables' characters: all of it is baked.
vx::FontFace PackedFace() {
  vx::FontFace latin;
  latin.path = kFontPath;
  latin.everyGlyph = true;
  return latin;
}

std::string GlyphFile(std::string_view script) { return "glyphs-" + std::string(script) + ".otf"; }

void ApplyGlyphs(Page& p) {
  std::vector<vx::FontFace> faces;
  if (p.glyphScript != "latin") {
    vx::FontFace face;
    face.path = std::string(kGlyphsFolder) + "/" + GlyphFile(p.glyphScript);
    face.everyGlyph = true;  // the site's face holds just what its language draws
    faces.push_back(std::move(face));
  }
  vx::Font& font = p.renderer->TextFont();
  if (!font.SetFallbacks(faces)) vx::LogWarning("font: " + font.Error());
  ShowGlyphs(p.glyphScript.c_str(), font.PageCount());
}

// The glyphs for `language`: a Latin-script one needs only the packed face; a CJK one its own,
// fetched the first time and baked while the language is in use.
void UseLanguageGlyphs(Page& p, std::string_view language) {
  const vexa::assets::GlyphScript& script = vexa::assets::ScriptOfLanguage(language);
  if (script.name == p.glyphScript) return;
  p.glyphScript = std::string(script.name);
  const std::string file = GlyphFile(script.name);
  const bool here = std::find(p.glyphFiles.begin(), p.glyphFiles.end(), file) != p.glyphFiles.end();
  if (!vexa::assets::HasOwnFace(script) || here) ApplyGlyphs(p);
  else FetchGlyphs(GlyphFile(script.name).c_str(), kGlyphsFolder);
}

// A language chosen before its table is here shows English until the page has fetched it.
void AskForStrings(Page& p, const vx::Localization& texts) {
  const std::string& language = texts.language();
  if (texts.Arrived(language) ||
      std::find(p.stringsAsked.begin(), p.stringsAsked.end(), language) != p.stringsAsked.end())
    return;
  p.stringsAsked.push_back(language);
  FetchStrings(language.c_str());
}

// The replay's JSON lines to the page, which packs them with the browser's own gzip stream and
// saves them as a download named `name`; 0 when this browser has no such stream.
EM_JS(int, SaveReplay, (const char* text, const char* name), {
  if (typeof CompressionStream !== 'function' || !Module['vexaSaveReplay']) return 0;
  Module['vexaSaveReplay'](UTF8ToString(text), UTF8ToString(name));
  return 1;
});

std::optional<std::string> LastAttempt::SaveLast() {
  if (text_.empty() || !SaveReplay(text_.c_str(), name_.c_str())) return std::nullopt;
  return name_;
}

double Now() { return emscripten_get_now() / 1000.0; }

// Whole frames of 1/60 s through the session, as the desktop game plays them, so that each attempt
// is recorded as it played.
void PlayFrames(Page& p, double elapsed) {
  vexa::bot::Session& s = *p.session;
  for (int due = p.frames.Due(elapsed); due > 0; --due) {
    if (const auto at = p.pointer->Take()) s.Follow(at->position, at->down);
    s.Frame();
  }
  s.KeepToCalendar(vx::SystemClock().UtcNow());
}

// Below about 40 frames a second over two seconds' worth of frames, draw fewer pixels: every
// step of the pixel ratio down to 1 roughly halves the fill work. It never goes back up, so the
// picture does not flicker between sharp and soft.
void PaceResolution(Page& p, double interval) {
  constexpr int kWindow = 120;
  constexpr double kSlowFrame = 1.0 / 40.0;
  if (interval <= 0.0 || interval > 0.5) return;  // a stall (tab switch, debugger) says nothing
  p.pacedSeconds += interval;
  if (++p.pacedFrames < kWindow) return;
  const double mean = p.pacedSeconds / p.pacedFrames;
  p.pacedFrames = 0;
  p.pacedSeconds = 0.0;
  if (mean <= kSlowFrame || p.canvas.pixelRatioCap() <= 1.0) return;
  p.canvas.SetPixelRatioCap(std::max(1.0, p.canvas.pixelRatioCap() - 0.5));
  vx::Log("web: " + std::to_string(static_cast<int>(mean * 1000.0)) + " ms a frame; pixel ratio cap now " +
          std::to_string(p.canvas.pixelRatioCap()));
}

void Frame() {
  Page& p = *page;
  const double now = Now();
  // A hidden page is paused: no game time passes, and coming back does not jump ahead.
  if (p.lifecycle->inBackground()) {
    p.last = now;
    return;
  }
  const bool fitted = p.canvas.Fit();
  if (fitted && p.session) p.session->Resize({static_cast<float>(p.canvas.width()), static_cast<float>(p.canvas.height())});
  if (p.firstFrameShown) PaceResolution(p, now - p.last);
  // A replay keeps the screen it was recorded on: its layout is part of what it plays.
  vexa::web::PageReplay* replay = vexa::web::pageReplay && vexa::web::pageReplay->active() ? vexa::web::pageReplay : nullptr;
  vexa::GameApp& game = replay ? replay->app() : p.session->app();
  if (replay) {
    replay->Advance(now - p.last);
  } else {
    PlayFrames(p, now - p.last);
  }
  p.last = now;
  if (game.texts().version() != p.textsVersion) {
    p.textsVersion = game.texts().version();
    UseLanguageGlyphs(p, game.texts().language());
    AskForStrings(p, game.texts());
    PageLanguage(game.texts().language().c_str());
  }
  vexa::app::BuildFrame(game, p.list);
  p.renderer->Render(p.list, p.canvas.width(), p.canvas.height());
  p.renderer->Present(p.canvas.width(), p.canvas.height());
  if (!p.firstFrameShown) {
    p.firstFrameShown = true;
    PageReady(p.automation ? 1 : 0);
  }
}

// The page's own game goes for a replay's: the page shows only the replay from then on.
void ReleaseGame(Page& p) {
  p.lifecycle->onBackground = nullptr;
  p.lifecycle->onForeground = nullptr;
  p.automation.reset();
  if (p.session) p.session->app().SetReplayShelf(nullptr);  // a second replay finds it gone
  p.attempts.reset();
  p.session.reset();
}

void Start(bool /*storageOk*/) {
  Page& p = *page;
  std::string err;
  if (!p.canvas.Create(kCanvas, &err)) {
    PageFail(err.c_str());
    return;
  }
  vx::RendererOptions ro;
  ro.glslVersion = "#version 300 es";
  ro.fonts = {PackedFace()};
  // Phones have the most pixels and the least fill rate: the 3D view by pixel count unless asked.
  char* scaleText = PageRenderScale();
  const std::string asked = scaleText;
  std::free(scaleText);
  const std::optional<float> scale = vx::ParseRenderScale(asked.empty() ? "auto" : asked);
  if (!scale) vx::LogWarning("web: renderScale=" + asked + " is not auto or 0.25 to 1; chosen by pixel count");
  ro.renderScale = scale.value_or(vx::kAutoRenderScale);
  p.renderer = std::make_unique<vx::GlRenderer>(ro);
  if (!p.renderer->Init(&vx::WebCanvas::GetProcAddress, &err)) {
    PageFail(("WebGL2 could not start: " + err).c_str());
    return;
  }

  vexa::GameOptions o;
  o.dataDir = std::filesystem::path(kProfileFolder);
  o.fileSystem = vx::WebPrefFileSystem();
  if (char* languages = PageLanguages()) {
    std::vector<std::string> lines{""};
    for (const char* c = languages; *c; ++c) {
      if (*c == '\n')
        lines.emplace_back();
      else
        lines.back().push_back(*c);
    }
    std::free(languages);
    // A code the game has no table for is passed over, as a stored one would be.
    if (!lines.front().empty()) o.language = lines.front();
    o.deviceLanguages.assign(lines.begin() + 1, lines.end());
  }
  o.stringsDir = std::filesystem::path(kStringsFolder);
  const double seed = PageSeed();
  if (seed >= 0) o.seed = static_cast<std::uint64_t>(seed);
  std::error_code ec;
  if (std::filesystem::exists(kTuningPath, ec)) o.remoteConfig = std::filesystem::path(kTuningPath);
  o.screen = {static_cast<float>(p.canvas.width()), static_cast<float>(p.canvas.height())};
  // Gift timers and reminders run on the device's calendar.
  o.deviceCalendar = true;
  // The local ad network, as on the desktop: its defaults, or ads.json in the profile's folder.
  bool adsOff = false;
  std::string adsError;
  o.ads = vx::AdSettings::ForRun(o.dataDir, "", &adsOff, &adsError);
  if (!o.ads && !adsOff) vx::LogWarning("ads: " + adsError + "; playing without ads");
  p.session = std::make_unique<vexa::bot::Session>(o);
  vexa::GameApp& game = p.session->app();
  game.SetHaptics(std::make_unique<vx::WebHaptics>());
  game.SetAudio(std::make_unique<vx::WebAudio>());
  p.attempts = std::make_unique<LastAttempt>(*p.session);
  game.SetReplayShelf(p.attempts.get());
  if (PageHasAutomation()) {
    p.automation = std::make_unique<vexa::ScriptRunner>(*p.session);
    p.automation->MeasureWith(p.renderer->TextFont());  // the glyphs the page draws, whatever the language
  }

  p.pointer = std::make_unique<vx::WebPointer>(kCanvas, p.canvas);
  p.lifecycle = std::make_unique<vx::WebLifecycle>();
  vexa::bot::Session* session = p.session.get();
  p.lifecycle->onBackground = [session] { session->Pause(true); };
  p.lifecycle->onForeground = [session] { session->Pause(false); };
  if (p.lifecycle->inBackground()) session->Pause(true);
  if (vexa::web::pageReplay) vexa::web::pageReplay->beforePlay = [] { ReleaseGame(*page); };

  p.last = Now();
  emscripten_set_main_loop(Frame, 0, false);
}

}  // namespace

extern "C" {
// One line of the automation protocol; the reply as JSON text. Only with ?automation.
// `size` bytes at `line`: a NUL inside the line is part of it (and an error), not its end.
EMSCRIPTEN_KEEPALIVE const char* vexa_command(const char* line, int size) {
  if (!page || !page->automation) return R"j({"ok":false,"error":"automation is off (add ?automation to the URL)"})j";
  page->reply = page->automation->AnswerLine(line && size > 0 ? std::string(line, static_cast<std::size_t>(size)) : "");
  return page->reply.c_str();
}

// The language the screens are now drawn in: its glyphs are fetched and baked as needed.
EMSCRIPTEN_KEEPALIVE void vexa_use_language(const char* language) {
  if (page && page->renderer && language) UseLanguageGlyphs(*page, language);
}

// A language's table is in kStringsFolder (or could not be had): the game switches to it when it is
// still the one in use.
EMSCRIPTEN_KEEPALIVE void vexa_strings_arrived(const char* language, int ok) {
  if (!page || !page->session || !language) return;
  Page& p = *page;
  std::erase(p.stringsAsked, std::string(language));
  if (!ok) return;  // English stays; choosing the language again asks again
  std::ifstream in(std::filesystem::path(kStringsFolder) / (std::string(language) + ".json"), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  vexa::GameApp& game = p.session->app();
  std::string why;
  if (!game.texts().Add(language, text.str(), &why)) vx::LogWarning("texts: " + why);
  if (game.texts().language() == language) vx::Relabel(game.scene(), game.texts());
}

// A script's face is in the file system (or could not be had): baked when it is still the one wanted.
EMSCRIPTEN_KEEPALIVE void vexa_glyphs_arrived(const char* file, int ok) {
  if (!page || !page->renderer || !file || !ok) return;
  page->glyphFiles.emplace_back(file);
  if (GlyphFile(page->glyphScript) == file) ApplyGlyphs(*page);
}
}

int main() {
  page = new Page();  // lives as long as the page
  vx::MountWebProfile(kProfileFolder, &Start);
  return 0;
}
