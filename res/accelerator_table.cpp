/*
 * Keeps the two key tables as constant data and hands them out as spans. The arrays last as long
 * as the program, so callers may hold on to a span.
 */
#include "res/accelerator_table.h"

#include "res/resource_ids.h"

namespace {

// Copy, cut, paste and undo have two keys each. Ctrl+S and Ctrl+Shift+S differ only in Shift, so
// the modifiers must be matched exactly.
constexpr AcceleratorResource kMainAccelerators[] = {
    {QKeyCombination(Qt::ControlModifier, Qt::Key_C), ID_EDIT_COPY},
    {QKeyCombination(Qt::ControlModifier, Qt::Key_Insert), ID_EDIT_COPY},
    {QKeyCombination(Qt::ShiftModifier, Qt::Key_Delete), ID_EDIT_CUT},
    {QKeyCombination(Qt::ControlModifier, Qt::Key_X), ID_EDIT_CUT},
    {QKeyCombination(Qt::ControlModifier, Qt::Key_V), ID_EDIT_PASTE},
    {QKeyCombination(Qt::ShiftModifier, Qt::Key_Insert), ID_EDIT_PASTE},
    {QKeyCombination(Qt::AltModifier, Qt::Key_Backspace), ID_EDIT_UNDO},
    {QKeyCombination(Qt::ControlModifier, Qt::Key_Z), ID_EDIT_UNDO},
    {QKeyCombination(Qt::ControlModifier, Qt::Key_S), ID_FILE_SAVE_TRACE},
    {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_S), ID_FILE_SAVE_TRACE_AS},
};

// Shift alone turns the direction round.
constexpr AcceleratorResource kCheckAccelerators[] = {
    {QKeyCombination(Qt::Key_F8), ID_CHECK_NEXT_PROBLEM},
    {QKeyCombination(Qt::ShiftModifier, Qt::Key_F8), ID_CHECK_PREVIOUS_PROBLEM},
};

} // namespace

std::span<const AcceleratorResource> MainAcceleratorResource()
{
    return kMainAccelerators;
}

std::span<const AcceleratorResource> CheckAcceleratorResource()
{
    return kCheckAccelerators;
}
