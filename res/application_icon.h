#pragma once

#include <QIcon>
#include <QString>

// The program's face on the desktop: its icon and the name that ties its
// windows to the installed desktop entry.

/// The application icon at every size res/make_icon133.py draws it in, from
/// the resources; the same pictures the installed icon theme holds.
QIcon ApplicationIcon();

/// The application id: the installed desktop entry's name without
/// ".desktop", and the icon's name in the icon theme.
QString ApplicationId();
