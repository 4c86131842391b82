#pragma once
namespace orvo {

// The system settings back to their defaults, after every library below
// (ResetSelectAtStartup).
void ResetSystemAtStartup();

}  // namespace orvo
