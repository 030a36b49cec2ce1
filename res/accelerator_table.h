#pragma once

#include <QKeyCombination>

#include <span>

// Accelerator table 128 as data: the main frame routes these keys to their
// commands before the focused control sees them.

/// One accelerator: the exact key with its modifiers, and the command it runs.
struct AcceleratorResource {
    QKeyCombination keys;
    int commandId;
};

/// Accelerator table 128.
std::span<const AcceleratorResource> MainAcceleratorResource();
