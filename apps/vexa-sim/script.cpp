#include "Commands.h"

namespace vexa::sim {

void RegisterScript(CLI::App&) {}

}  // namespace vexa::sim
