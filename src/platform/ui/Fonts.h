#pragma once

// The program's fonts and look. Every window's places were drawn in twips
// for the classic dialog fonts (a sans serif at 8.25 pt for captions, a serif
// for a few large letters, a fixed pitch for number parts); the families here
// have the widths of those fonts, so a caption that fitted there fits here.
// They come from the Debian package fonts-liberation2 (scripts/setup.sh).
// Windows ask for a font by its role and point size, never by family name.

#include <QFont>
#include <QString>

class QApplication;

namespace kalto::ui {

inline const QString kSansFamily = QStringLiteral("Liberation Sans");
inline const QString kSerifFamily = QStringLiteral("Liberation Serif");
inline const QString kFixedFamily = QStringLiteral("Liberation Mono");

// The point size of every caption that names no other.
inline constexpr double kProgramPointSize = 8.25;

QFont sansFont(double points = kProgramPointSize, bool bold = false);
QFont serifFont(double points, bool bold = false);
QFont fixedFont(double points = kProgramPointSize, bool bold = false);

// The program's family for a family the windows' descriptions name: the
// sans serif for "MS Sans Serif" and "Arial", the serif for "Times New Roman",
// the fixed pitch for "Courier New"; any other family stays as it is.
QString programFamily(const QString& family);

// The style and the application font, set once before any window is made;
// the program and the tests run with the same look.
void applyProgramLook(QApplication& app);

// The families above that the font system cannot give (an empty list when
// every one is installed).
QStringList missingProgramFonts();

}  // namespace kalto::ui
