#include "shell/PlotKeys.h"

namespace kalto {

namespace {

// The characters QString::trimmed() takes for blanks, so that the database
// trims a stored key exactly as a typed one is trimmed.
const QString kBlanks = QStringLiteral(
    "char(9, 10, 11, 12, 13, 32, 133, 160, 5760, 8192, 8193, 8194, 8195, 8196, 8197, 8198, 8199, 8200, 8201, 8202, "
    "8232, 8233, 8239, 8287, 12288)");

}  // namespace

QString TypedKey(const QString& typed) { return typed.trimmed(); }

bool SameKey(const QString& a, const QString& b)
{
    // Letter case as the database's NOCASE folds it: A to Z only.
    const auto folded = [](const QString& key) {
        QString out = TypedKey(key);
        for (QChar& c : out)
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + (u'a' - u'A'));
        return out;
    };
    return folded(a) == folded(b);
}

QString KeySql(const QString& expression) { return QStringLiteral("trim(%1, %2)").arg(expression, kBlanks); }

QString SameKeySql(const QString& left, const QString& right)
{
    return QStringLiteral("%1 = %2 COLLATE NOCASE").arg(KeySql(left), KeySql(right));
}

}  // namespace kalto
