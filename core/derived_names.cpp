#include "core/derived_names.h"
