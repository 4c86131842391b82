#include "engine/main.h"
