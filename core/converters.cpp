#include "core/converters.h"
