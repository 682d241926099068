#pragma once

// The program's configuration store: keys holding named values, kept in one
// text file per user. Key names and value names compare without regard to
// case. A missing key or value reads as empty text. Keys are made only by the
// installation (kalto5-setup) through RegistryCreateKey.
//
// A value the file cannot take (a full disk, the file or its folder marked
// read-only, its key missing) is kept for the run: it reads back as written
// until the program ends, and goes into the file with the next write that
// succeeds. The store's failure hook is told the first time in a run that
// the file could not be written, and the first time each missing key was
// wanted.
//
// The file is `$KALTO5_REGISTRY` when that variable is set, otherwise
// `$XDG_CONFIG_HOME/kalto5/registry.ini` (normally ~/.config/kalto5/). It is
// read once and again only when it changed on disk (another process may
// write it), and rewritten atomically; a write that changes nothing leaves
// it alone. Only an ordinary file of a sane size is read: anything else in
// its place (a named pipe, a device, a folder, a file of megabytes) is not,
// and is never written over; the values read before are kept for the run,
// and what the run sets is held as for a file that cannot take it.
//
// The file is written on a thread of the store's own: the windows never
// wait for its disk. RegistryWrite and RegistryFlush wait for it, letting
// the windows answer meanwhile (files::WholeFile). Its layout:
//
//   [SOFTWARE\Kalto5]
//   Location=sz:/opt/kalto5/
//   Count=dword:584
//
// A key's line holds its name as written. In a value line the name and the
// data read back exactly whatever they hold: "\" is written "\\", line
// breaks "\n" and "\r", other control characters (NUL too) and halves of
// surrogate pairs "\uXXXX"; the name also escapes "=" and a first "[", ";"
// or blank, and a text ending in a blank escapes that blank. Leading blanks
// of a line are not part of it. Every line the program does not write
// (comments, blank lines, values of a type other than "sz" and "dword",
// which read as empty text, bytes that are no UTF-8) is kept byte for byte.

#include <QString>
#include <QVariant>

#include <functional>

namespace kalto::registry {

inline const QString kKaltoKey = QStringLiteral("SOFTWARE\\Kalto5");
inline const QString kValidationKey = QStringLiteral("SOFTWARE\\Kalto5\\Validation");

// Value types accepted by RegistryWrite.
inline constexpr int kRegSz = 1;     // text
inline constexpr int kRegDword = 4;  // 32-bit signed integer

// The text of a type-1 value, the decimal digits of a type-4 value ("584"),
// or empty text when the key or value is missing or anything fails.
QString RegistryRead(const QString& key, const QString& valueName);

// valueType 1: the value as text (a Null value stores empty text, the number
// 0 stores "0"). valueType 4: the value as a 32-bit signed integer (rounded
// half to even; a value that is no number or out of range writes nothing).
// Any other type writes nothing. True when the file holds the value; a value
// it could not take is kept for the run (above).
bool RegistryWrite(const QString& key, const QString& valueName, const QVariant& value,
                   int valueType);

// The same, but the file takes the value a moment later, on the store's
// thread after a turn of the event loop (so that what the caller showed is
// drawn first), or at RegistryFlush; it reads back at once. For every value
// a window sets: nothing waits for the disk.
void RegistryWriteSoon(const QString& key, const QString& valueName, const QVariant& value,
                       int valueType);

// From now on the values of `key` are the run's own: each reads back as the
// run last set it, or as the file held it now, whatever another program
// writes into the file later (a second copy of the program on the same
// file, an editor). A value the file does not hold now reads as empty text
// until the run sets it. For values the run writes back elsewhere (the
// validation switches into a project's rows). Until the run uses another
// file.
void RegistryKeepForTheRun(const QString& key);

// Writes what waits to be written, and tries again what could not be;
// returns once the file has taken it or refused it.
void RegistryFlush();

// Why the file did not take a value: `cause` is a clause ("there is not
// enough space left on the disk", "it has no key "SOFTWARE\Kalto5\Validation"").
// `missingKey` names the key when that is the cause.
struct StoreFailure {
    QString file;
    QString cause;
    QString missingKey;
};
// Called outside the store's lock, on the thread that waited for the write
// (RegistryWrite, RegistryFlush), else on the windows' thread at a turn of
// its event loop. Returns the hook it replaces.
std::function<void(const StoreFailure&)> SetStoreFailureHook(std::function<void(const StoreFailure&)> hook);

// Creates the key and every key above it ("A\B" makes "A" too) unless they
// exist. Returns whether the key exists afterwards. A name with an empty
// part, blanks around it, a line break or a bracket is refused. For the
// installation only.
bool RegistryCreateKey(const QString& key);

// Why the settings file could not be read when it was last looked at, as a
// clause ("you do not have permission to read it", "it is a named pipe, not
// an ordinary file"); empty when it could be, or is not there at all.
QString RegistryUnreadableReason();

// The file in use, after the environment was consulted.
QString registryFilePath();

}  // namespace kalto::registry
