#pragma once
// The validation tool through the program's own wiring: the main window
// started as a user starts it, a database with an ordinary project "Coast"
// (full plots P1 to P3, ground-inspection plots G1 and G2, every code
// valid) and a site-index project "Stems", opened through the project
// manager, whose showing of the tool is answered with "&Return".

#include "shell/ShellFixture.h"
#include "support/ModalDialog.h"
#include "support/QtPrinters.h"
#include "validation/ValidationTool.h"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <map>

namespace kalto::test {

class ValidationToolTest : public ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a project of the database as a double click in the project list does.
    void openProject(const QString& name);
    validation::frmValidation* tool() const { return validation::LoadedValidationTool(); }
    // The tool beside the forms, as a form's "V&alidation" shows it.
    validation::frmValidation* showTool();

    // The switch grid.
    QStringList keys() const;
    int rowOf(const QString& key) const;
    bool ticked(const QString& key) const;
    // A click in the Status cell of the key's row.
    void clickStatus(const QString& key);
    // The switch as stored in the settings.
    QString stored(const QString& key) const;

    void setPlot(const QString& plotNumber, const QString& column, const QVariant& value);
    QStringList resultRow(int row) const;  // the results grid's seven cells

    QString databasePath;
    qint64 coastId = 0;
};


}  // namespace kalto::test
