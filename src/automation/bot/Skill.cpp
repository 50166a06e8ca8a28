#include "automation/bot/Skill.h"

#include <cmath>
#include <cstdio>

namespace vexa::bot {

namespace {
// Reaction and pointing figures of people (docs/balancing.md gives the sources): simple visual
// reaction about 250 ms for the median adult, 350 for a novice, 180 for a practised player;
// touch and tracking error about 2.5 mm, 4 for a novice, 1.5 for an expert tapping (1 mm here: an
// expert's drag is corrected under the eye). How often a gate is misread and a trap noticed late,
// and how far ahead the eye reads, are our own estimates, set so that the three stand a tenth of
// a win per attempt apart (docs/balancing.md has the check).
const Skill kSkills[] = {
    {"novice", 350.0, 4.0, 0.30, 0.50, 1.5},
    {"median", 250.0, 2.5, 0.20, 0.40, 2.0},
    {"expert", 180.0, 1.0, 0.0, 0.0, 6.0},
    {"perfect", 0.0, 0.0, 0.0, 0.0, 5.0},
};
}  // namespace

int Skill::ReactionFrames() const { return static_cast<int>(std::lround(reactionMs * 60.0 / 1000.0)); }

float Skill::SteeringErrorUnits() const {
  return static_cast<float>(steeringErrorMm * kSteeringUnitsPerScreen / kPhoneWidthMm);
}

std::string Skill::Knobs() const {
  char buf[160];
  std::snprintf(buf, sizeof buf, "reaction=%gms,error=%gmm,misread=%g,late=%g,look=%gs", reactionMs, steeringErrorMm,
                misreadChance, lateTrapChance, lookAheadSeconds);
  return buf;
}

nlohmann::json Skill::ToJson() const {
  return {{"name", name},
          {"reactionMs", reactionMs},
          {"steeringErrorMm", steeringErrorMm},
          {"misreadChance", misreadChance},
          {"lateTrapChance", lateTrapChance},
          {"lookAheadSeconds", lookAheadSeconds}};
}

void Skill::Read(const nlohmann::json& j) {
  name = j.value("name", name);
  reactionMs = j.value("reactionMs", reactionMs);
  steeringErrorMm = j.value("steeringErrorMm", steeringErrorMm);
  misreadChance = j.value("misreadChance", misreadChance);
  lateTrapChance = j.value("lateTrapChance", lateTrapChance);
  lookAheadSeconds = j.value("lookAheadSeconds", lookAheadSeconds);
}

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
