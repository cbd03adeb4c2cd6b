#pragma once
// The product includes the platform below it: allowed.
#include "platform/known_folders.h"
