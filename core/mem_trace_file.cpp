#include "core/mem_trace_file.h"
