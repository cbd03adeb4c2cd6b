#pragma once
// A stand-in that reaches up into the product: the layer check must report this include.
#include "driver/device_state.h"
