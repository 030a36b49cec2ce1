#pragma once

#include <QKeyCombination>

#include <span>

// Accelerator table 128 as data: the main frame routes these keys to their
// commands before the focused control sees them. The live checks' keys are a
// table of their own beside it, so that table 128 keeps exactly its ten keys.

/// One accelerator: the exact key with its modifiers, and the command it runs.
struct AcceleratorResource {
    QKeyCombination keys;
    int commandId;
};

/// Accelerator table 128.
std::span<const AcceleratorResource> MainAcceleratorResource();
/// The live checks' keys: F8 and Shift+F8, the next and the previous problem.
std::span<const AcceleratorResource> CheckAcceleratorResource();
