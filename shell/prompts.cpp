/*
 * Defines the interface's destructor out of line, giving its vtable one home.
 */
#include "shell/prompts.h"

CPrompts::~CPrompts() = default;
