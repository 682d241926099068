#include "support/KeysTyped.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>

namespace kalto::test {

namespace {

// Tab and the line ends are keys of their own.
bool pastedOnly(QChar c)
{
    return c.category() == QChar::Other_Control && c != u'\t' && c != u'\n' && c != u'\r';
}

}  // namespace

void TypeKeys(QWidget* target, const QString& text)
{
    for (const QChar c : text) {
        if (pastedOnly(c)) {
            QApplication::clipboard()->setText(QString(c));
            QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
            continue;
        }
        if (c.unicode() < 128) {
            QTest::keyClick(target, c.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
}

}  // namespace kalto::test
