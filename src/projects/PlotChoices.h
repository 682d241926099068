#pragma once
// The plots a window offers to pick, each once. An older file or an import
// may bring twins: plots of one project whose numbers are one key (letter
// case, blanks around a number or characters that cannot be seen in it are
// all that tell them apart), and a
// long-form plot and a ground inspection plot may share a number. Every list
// shows each of them, told apart by its kind and its place on the forms
// ("Plot 2 of 5", in the order the forms step through them); a pick carries
// the plot's PlotID, so that a command acts on that plot alone. A number
// typed instead of picked is looked up by the key rule; where it fits more
// than one plot, the user picks.

#include "platform/db/Database.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace kalto {

struct PlotChoice {
    qint64 plotId = 0;
    QString number;  // as stored; empty when the plot has none
    bool groundInspection = false;
    int place = 0;   // its place among the project's plots of its kind, from 1
    int ofKind = 0;  // how many plots of its kind the project holds
    bool twin = false;  // another plot of the project has its number
    bool kindTwin = false;  // another plot of its kind has its number
};

// "Long Form" or "GIF Form", as the plot dialogs name the kinds.
QString PlotKindName(bool groundInspection);
// "Plot 2 of 5", as the forms' navigator counts the plot.
QString PlotPlace(const PlotChoice& plot);
// The words that tell the plot apart by its kind and place: "Long Form,
// Plot 2 of 5".
QString PlotKindAndPlace(const PlotChoice& plot);
// The plot's number, followed for a twin by the words that tell it apart:
// "P1" or "p1 (Long Form, Plot 2 of 5)"; a character in it that shows
// nothing or breaks the line shown by its code ("P<U+000A>1").
QString PlotShown(const PlotChoice& plot);

// The words that ask the user to pick one of the twins a number typed fits
// ("More than one Long Form plot of this project is numbered P1 ..."); the
// kind named when the list holds one kind only.
QString TwinsToPickMessage(const QString& number, std::optional<bool> groundInspection = std::nullopt);

// Every plot of the project that the forms show (a full or a ground
// inspection plot), numbered or not, in the order the forms show them:
// full plots first, then ground inspection plots, each kind by PlotID.
std::vector<PlotChoice> ProjectPlotChoices(db::Database& db, qint64 projectId);

// The project's plots of one kind, as ProjectPlotChoices gives them, read
// through that kind's own index: the other kind is not read, so `twin` tells
// of twins of its kind only, as `kindTwin` does.
std::vector<PlotChoice> KindPlotChoices(db::Database& db, qint64 projectId, bool groundInspection);

// One plot as the lists show it; nullopt when no form shows it (gone, or of
// no kind).
std::optional<PlotChoice> PlotChoiceOf(db::Database& db, qint64 plotId);

// For lines that name plots by their numbers alone (a check's results, a
// report's columns): the stored numbers of the project's twins among its
// plots of one kind (`groundInspection`) or of either, each with the words
// that name its plot by its place: "p1 (Plot 2 of 5)" for one kind, no
// comma in them, as PlotShown gives them for either. A number stored alike
// by two plots names neither of them by itself and is left out.
QHash<QString, QString> TwinNumbersByPlace(db::Database& db, qint64 projectId, std::optional<bool> groundInspection);

// The plots of the project whose number is the key `typed` (of one kind, or
// of either), in PlotID order: none, one, or twins the user must choose
// between.
std::vector<qint64> PlotsNumbered(db::Database& db, qint64 projectId, const QString& typed,
                                  std::optional<bool> groundInspection = std::nullopt);

}  // namespace kalto
