/*
 * Builds the icon from six PNG resources, 16 to 256 pixels, and returns the application id.
 */
#include "res/application_icon.h"

#include <QSize>

QIcon ApplicationIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/app-icon-%1.png").arg(size), QSize(size, size));
    return icon;
}

QString ApplicationId()
{
    return QStringLiteral(QELCORVANE_APP_ID);
}
