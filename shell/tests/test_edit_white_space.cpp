// The core's edit white space is what QChar::isSpace calls space, so that the
// live checks trim the edit control's lines as a Save does.

#include "core/line_trim.h"

#include <QChar>
#include <QtTest>

class TestEditWhiteSpace : public QObject {
    Q_OBJECT

private slots:
    void sameAsQCharForEveryCodePoint();
};

void TestEditWhiteSpace::sameAsQCharForEveryCodePoint()
{
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (IsEditWhiteSpace(c) != QChar::isSpace(c))
            QFAIL(qPrintable(QStringLiteral("U+%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0'))));
    }
}

QTEST_APPLESS_MAIN(TestEditWhiteSpace)
#include "test_edit_white_space.moc"
