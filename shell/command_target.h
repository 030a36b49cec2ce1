#pragma once

#include "shell/command_state.h"

/// The last step of the frame's command routing, the application: what the
/// frame knows of it, so that the frame needs nothing else of the object that
/// owns it.
class CCommandTarget {
public:
    virtual ~CCommandTarget() = default;

    /// NotMine when id is none of its commands, else its enabling rule.
    virtual CommandState CommandEnabled(int id) const = 0;
    /// Runs command id; false when id is none of its commands.
    virtual bool RouteCommand(int id) = 0;
};
