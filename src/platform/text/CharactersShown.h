#pragma once
// Texts from elsewhere (a plot number, a file's name) as a message or a list
// shows them: a character that shows nothing where it stands, or that would
// break the line, is written as its code, so that what the user reads is
// the text as it is, on one line.

#include <QString>

namespace kalto {

// Whether `c` shows nothing where it stands: Unicode's default-ignorable
// characters (zero-width space, joiners, variation selectors, the Hangul
// fillers ...), every other format character, the Khitan small script
// filler U+16FE4, and every control character that is no blank (not a tab,
// a line end or U+0085).
bool ShowsNothing(char32_t c);

// The characters of `text` by their code points, for messages that tell
// apart spellings the eye reads alike: "U+0041 U+0308 U+0031".
QString CodePoints(const QString& text);

// A text with each character that shows nothing (ShowsNothing), each
// control character (a tab, a line feed, DEL ...), each line or paragraph
// separator and each half of a broken UTF-16 pair written as its code
// ("Q<U+000A>1", "<U+200B>"), so that a message or a list naming it shows it
// on one line, as it is.
QString CharactersShown(const QString& text);
// A file's or folder's path as messages name it: with the system's
// separators, CharactersShown.
QString PathShown(const QString& path);

}  // namespace kalto
