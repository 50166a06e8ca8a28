#include "Commands.h"

namespace vexa::sim {

void RegisterTuning(CLI::App&) {}

}  // namespace vexa::sim
