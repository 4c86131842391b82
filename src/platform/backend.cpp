/*
 * Finds a backend by name and keeps the one in use; while none is set, ActiveBackend answers with
 * the headless one, so callers always get a reference.
 */
#include "platform/backend.h"

namespace orvo::platform {

extern const Backend kWindowBackend;
extern const Backend kHeadlessBackend;

static const Backend* activeBackend = nullptr;

const Backend* FindBackend(std::string_view name) {
  if (name == "window") return &kWindowBackend;
  if (name == "headless") return &kHeadlessBackend;
  return nullptr;
}

void UseBackend(const Backend* backend) { activeBackend = backend; }

const Backend& ActiveBackend() { return activeBackend ? *activeBackend : kHeadlessBackend; }

}  // namespace orvo::platform
