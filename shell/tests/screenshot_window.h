#pragma once

// What the programs that take the README's pictures of the window share: a
// chart kind, a window size and a dark palette from their arguments, and the
// window opened on a trace and shown on the display.

#include <QSize>
#include <QString>

#include <optional>

class QPixmap;
class CMainFrame;
class CTraceApp;
class CTraceEdit;

namespace screenshot {

/// The command of a chart kind by its settings name ("smith", "logMagnitude"); 0 for none.
int KindCommand(const QString& name);
/// "1180x640"; nothing for anything else.
std::optional<QSize> WindowSize(const QString& text);
/// The dark palette the pictures are looked at with.
void UseDarkPalette();
/// The look asked for from argument at on: a window size ("1180x640"; size
/// when not given) and then "dark" for the dark palette, which this sets;
/// nothing, with the reason on stderr, for a size it cannot read.
std::optional<QSize> LookFromArguments(int argc, char* argv[], int at, QSize size);
/// Writes a picture to the path: false, with the reason on stderr, when it cannot.
bool SavePicture(const QPixmap& picture, const char* path);
/// The window of the started app at size, shown and exposed with its trace
/// open; nothing, with the reason on stderr, when it is not.
CMainFrame* ShowWindow(CTraceApp& app, QSize size);
/// The cursor on the line two fifths down the text, in view.
void PutCursorInTheText(CTraceEdit& edit);

} // namespace screenshot
