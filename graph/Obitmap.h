// OBitmap lives with OText in Otext.h; this header lets code that only draws pixels name what it uses.
#pragma once

#include "graph/Otext.h"
