#include "Commands.h"

namespace vexa::sim {

void RegisterLayout(CLI::App&) {}

}  // namespace vexa::sim
