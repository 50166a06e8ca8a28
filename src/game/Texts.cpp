/*
 * Finds the live game's string table through GameManager::Current, fills labels from it and
 * changes its language.
 */
#include "game/Texts.h"

#include "game/DataManager.h"
#include "game/GameManager.h"
#include "platform/ui/Relabel.h"
#include "platform/ui/Widget.h"

namespace vexa {

const vx::Localization& Texts() {
  // Static, so the reference handed back outlives the call.
  static const vx::Localization kNone;
  const GameManager* gm = GameManager::Current;
  return gm && gm->texts ? *gm->texts : kNone;
}

void ShowText(vx::Label* label, std::string_view id, std::vector<vx::TextArg> args) {
  if (!label) return;
  // The lookup must come before the last line, which moves the arguments into the label.
  label->text = Texts().Text(id, args);
  label->textId = id;
  label->textArgs = std::move(args);
}

bool UseLanguage(std::string_view language, bool keep) {
  GameManager* gm = GameManager::Current;
  // A refused language leaves the stored choice and the labels untouched.
  if (!gm || !gm->texts || !gm->texts->Use(language)) return false;
  if (keep && gm->dataManager) gm->dataManager->SetString(kLanguageKey, std::string(language));
  // The texts of numbers alone follow on the screens' next refresh.
  vx::Relabel(gm->scene(), *gm->texts);
  return true;
}

}  // namespace vexa
