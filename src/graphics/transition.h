#pragma once
namespace orvo {
void StartTransition(int n);
}
