/*
 * Holds the table of backends, which the lookup by name searches in order, and the pointer to the
 * one in use.
 */
#include "platform/backends/backend.h"

#include <array>

namespace orvo::platform {

extern const Backend kWindowBackend;
extern const Backend kHeadlessBackend;
extern const Backend kRecordBackend;

namespace {

const std::array kBackends = {
    BackendEntry{"window", &kWindowBackend},
    BackendEntry{"headless", &kHeadlessBackend},
    BackendEntry{"record", &kRecordBackend},
};

const Backend* activeBackend = nullptr;

}  // namespace

std::span<const BackendEntry> Backends() { return kBackends; }

const Backend* FindBackend(std::string_view name) {
  for (const BackendEntry& entry : kBackends)
    if (entry.name == name) return entry.backend;
  return nullptr;
}

// Only the pointer is kept, so the backend must outlive its use; nullptr brings back the headless
// default.
void UseBackend(const Backend* backend) { activeBackend = backend; }

const Backend& ActiveBackend() { return activeBackend ? *activeBackend : kHeadlessBackend; }

}  // namespace orvo::platform
