/*
 * Holds the ordered lifecycle list and checks that its records are filled.
 */
#include "save/subsystems.h"

namespace orvo {

std::vector<SubsystemRecord> Subsystems;

bool EverySubsystemFilled() {
  for (const SubsystemRecord& r : Subsystems) {
    const bool any = r.clearForNewScript || r.clearForNewGame || r.clearForLoad || r.capture ||
                     r.restore || r.rebuild;
    if (r.name == nullptr || r.name[0] == '\0' || !any) return false;
  }
  // An empty list also fails, so unfilled wiring does not pass.
  return !Subsystems.empty();
}

}  // namespace orvo
