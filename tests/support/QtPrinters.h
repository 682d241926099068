/*
 * Overloads GoogleTest finds by the argument's type when it prints a value: a list shows as {"a",
 * "b"}, a size as 3x4 and a rectangle as 1,2 3x4, position first.
 */
#pragma once
// Failure messages that show Qt strings as text.
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *os << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
    *os << '}';
}

inline void PrintTo(const QSize& size, std::ostream* os) { *os << size.width() << 'x' << size.height(); }

inline void PrintTo(const QRect& rect, std::ostream* os)
{
    *os << rect.x() << ',' << rect.y() << ' ' << rect.width() << 'x' << rect.height();
}
