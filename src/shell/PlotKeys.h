#pragma once
// Plot numbers and project names are the keys a crew reads on every screen,
// report and workbook, where blanks around them cannot be seen and letter
// case is not told apart: "P1 " and "p1" are the plot P1. Wherever one is
// typed it is stored trimmed, and every test of a typed key against those
// stored (a duplicate, a Find) compares them as the crew reads them, since
// keys stored with blanks by earlier entries are kept as they are.

#include <QString>

namespace kalto {

// A plot number or project name as typed, as it is stored: without the
// blanks around it.
QString TypedKey(const QString& typed);

// Whether two keys are one for the crew: trimmed, whatever their letter case.
bool SameKey(const QString& a, const QString& b);

// SQL: the key that `expression` holds, trimmed of the blanks TypedKey
// drops (Null stays Null).
QString KeySql(const QString& expression);

// SQL condition: `left` and `right` hold one key, as SameKey compares them.
// `right` defaults to a bound value.
QString SameKeySql(const QString& left, const QString& right = QStringLiteral("?"));

}  // namespace kalto
