#include "automation/bot/Skill.h"

namespace vexa::bot {

namespace {
// A median player reacts in a tenth of a second and reads about two obstacles ahead; a novice
// takes a fifth of a second and reads one. Aim noise costs the most: the bot threads lanes a
// box wide, so a few centimetres off is already a crash now and then.
const Skill kSkills[] = {
    {"novice", 12, 0.15f, 15.f},
    {"median", 6, 0.06f, 22.f},
    {"expert", 0, 0.f, 30.f},
};
}  // namespace

std::optional<Skill> SkillNamed(std::string_view name) {
  for (const Skill& s : kSkills)
    if (s.name == name) return s;
  return std::nullopt;
}

std::vector<std::string> SkillNames() {
  std::vector<std::string> names;
  for (const Skill& s : kSkills) names.push_back(s.name);
  return names;
}

}  // namespace vexa::bot
