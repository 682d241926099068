#pragma once
// The real Mensuration and Tree Attributes forms on the frame's fixture: a
// project of 12 plots (P01 to P11 and O'Hara) in a fresh user database, the
// system code lists, both validation switches ON, the main window and a
// stand-in for the validation tool.

#include "forms/frame_test_form.h"
#include "forms/trees/MensurationForm.h"
#include "forms/trees/TreeAttributesForm.h"
#include "shell/CodeLists.h"
#include "shell/MdiForm.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace kalto::test {

class TreeFormTest : public FrameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Open a form as a switch button does and let its drop-downs fill.
    trees::MensurationForm* openMensuration();
    trees::TreeAttributesForm* openTreeAttributes();
    // Clicks ">" on the form until it shows the plot.
    bool showPlot(trees::TreeGridForm* form, const QString& plotNumber);

    // The grid column of a field.
    static int col(const trees::TreeGridForm* form, const QString& field);
    // Types into the cell of the field in the row, then Tab takes it.
    void enter(trees::TreeGridForm* form, int row, const QString& field, const QString& text);
    // What the current row's cell of the field shows.
    static QString shown(const trees::TreeGridForm* form, const QString& field);
    // The focus leaves the grid for the form's first box (the row is written).
    void leaveGrid(trees::TreeGridForm* form);

    // The database: a stored tree, and the plot's trees in number order as
    // the named columns' values joined by ':' (Null as "-").
    qint64 addTree(const QString& table, const QString& plotNumber, const QVariantMap& values);
    QStringList trees(const QString& table, const QString& plotNumber, const QStringList& columns);

    trees::MensurationForm* men = nullptr;
    trees::TreeAttributesForm* att = nullptr;
};

}  // namespace kalto::test
