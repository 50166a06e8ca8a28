#include "Commands.h"

namespace vexa::sim {

void RegisterPrefs(CLI::App&) {}

}  // namespace vexa::sim
