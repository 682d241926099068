#pragma once
// What the files of the data-entry frame share among themselves; the forms
// use PlotForm.h only. The frame's files, by responsibility:
//   PlotForm.cpp            the standard controls, what a form declares, state
//   PlotFormShowing.cpp     showing a plot, activation, the drop-downs, the window
//   PlotFormSaving.cpp      saving each field with its checks, the grids' cell checks
//   PlotFormNavigation.cpp  moves, Find, switching, the main menu, adding a plot, holding the plot
//   PlotFormCommands.cpp    notes, the validation tool, copy and paste, the Edit menu
//   PlotFormRegistry.cpp    the forms by name, the validation tool's and paste registries

#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <optional>

class QWidget;

namespace kalto {

class PlotForm;

namespace frame {

struct RegisteredForm {
    std::function<PlotForm*()> factory;
    QPointer<PlotForm> instance;
};
// The forms by name, and their instances while they exist.
std::map<QString, RegisteredForm>& formRegistry();
// "Paste Form" of each form, by form name.
std::map<QString, std::function<void()>>& formPastes();

// A stored value as a box shows it: Null as nothing, dates month first.
QString shownValue(const db::Recordset& plots, const QString& field, const QVariant& value);

}  // namespace frame
}  // namespace kalto
