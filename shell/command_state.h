#pragma once

/// What a step of command routing says of a command id.
enum class CommandState {
    NotMine,   // this step has no such command; ask the next one
    Disabled,
    Enabled,
};

/// Enabled or Disabled, by the command's enabling rule.
constexpr CommandState StateOf(bool enabled)
{
    return enabled ? CommandState::Enabled : CommandState::Disabled;
}
