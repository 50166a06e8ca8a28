/*
 * Finds embedded string tables by language code, registers those of the shipped languages and
 * picks the code to start in. InstallLanguages has to run before ChooseLanguage, which tests codes
 * against the tables already registered.
 */
#include "assets/strings/Languages.h"

#include "platform/core/Log.h"
#include "platform/text/LanguageMatch.h"

namespace vexa::assets {

const std::vector<std::string>& ShippedLanguages() {
  static const std::vector<std::string> kCodes{"en", "es", "pt-BR", "fr", "de", "it",
                                               "ru", "tr", "id",    "ja", "ko", "zh-Hans"};
  return kCodes;
}

std::optional<std::string_view> StringFileOf(std::string_view language) {
  for (const StringFile& f : StringFiles())
    if (f.language == language) return f.json;
  return std::nullopt;
}

void InstallLanguages(vx::Localization& texts) {
  for (const std::string& code : ShippedLanguages())
    for (const StringFile& f : StringFiles())
      if (f.language == code) {
        std::string why;
        // A table that is refused is logged and the loop goes on to the others.
        if (!texts.Add(code, f.json, &why)) vx::LogError("texts: " + why);
      }
}

std::string ChooseLanguage(const vx::Localization& texts, const std::optional<std::string>& forced,
                           const std::string& stored, const std::vector<std::string>& device) {
  if (forced && texts.Has(*forced)) return *forced;
  if (texts.Has(stored)) return stored;
  // value_or's argument is evaluated even when a match is found, so the empty test must guard
  // front() every time.
  return vx::BestLanguage(device, texts.languages()).value_or(texts.languages().empty() ? "en" : texts.languages().front());
}

}  // namespace vexa::assets
