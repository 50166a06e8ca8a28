#include "Commands.h"

namespace vexa::sim {

void RegisterPlay(CLI::App&) {}

}  // namespace vexa::sim
