#pragma once
// Copy Form and Paste Form through the program's own wiring: the program
// started as a user starts it, a database with the ordinary project "Copy"
// opened through the project manager. Its full plots are S1 (the source of
// most copies), T1 (the target), U1 (a third plot) and E1 (empty), in this
// order; its ground inspection plots GA, GB and GC, after them, hold nothing
// but their numbers. The data forms are opened by their buttons on the main
// window.

#include "copypaste/PasteWindow.h"
#include "shell/ShellFixture.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class QPushButton;

namespace kalto {
class PlotForm;
}

namespace kalto::test {

class CopyPasteTest : public ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    qint64 plot(const QString& number) const;
    void setPlot(const QString& number, const QString& column, const QVariant& value);
    QVariant stored(const QString& number, const QString& column) const;
    std::vector<db::Row> rows(const QString& sql, const QVariantList& params = {}) const;
    // Each row of the SELECT as its cells joined by `separator`, Null as "-".
    QStringList texts(const QString& sql, const QVariantList& params, QChar separator = u' ') const;
    // A species in a layer of the plot (the layer made when it has none);
    // its VegSpeciesID. An empty species makes the layer alone (0).
    qint64 addSpecies(const QString& plotNumber, const QString& layer, const QString& species, double cover);
    // Everything a plot holds (its row and every child row, attributes
    // included), as text, to tell whether a paste changed anything.
    QString snapshot(const QString& number) const;

    // The form behind a button of the main window, opened by it, its lists filled.
    PlotForm* open(QPushButton* mainButton, const QString& formName);
    // Page 1 of the ground inspection form as "&GIF" opens it, on GA.
    PlotForm* openGroundInspection();
    // Page 2, through page 1's "Page &2..." (the plot needs G or V chosen).
    PlotForm* openPage2(PlotForm* page1);
    // "&Find" on the form, the plot number typed.
    void find(PlotForm* form, const QString& plotNumber);
    // The window the control is in becomes the one the user works in.
    static void activate(QWidget* control);
    // A click as the user gives it, in the window the control is in.
    static void click(QWidget* control);
    // "Copy Form" on the form; no box may come up.
    void copy(PlotForm* form);
    // "Copy Form" of the Edit menu that a right click on the form pops up.
    void copyFromEditMenu(PlotForm* form);
    // The Edit menu's "Copy Form" lists what the form's own button lists
    // (something); the paste window is unloaded afterwards.
    void expectEditMenuCopiesAsButton(PlotForm* form);

    copypaste::frmCopyPaste* window() const { return copypaste::LoadedPasteWindow(); }
    // The paste window's rows, "Field|Field Name|Value", and their ticks.
    QStringList listed() const;
    std::vector<bool> ticks() const;
    // A click on the Include cell of the row whose Field is `field`.
    void toggle(const QString& field);
    // "Paste" in the paste window, answering the boxes with `answers`;
    // returns what was shown.
    std::vector<ui::ShownBox> pasteInWindow(std::initializer_list<int> answers = {});
    // A click on a button, answering the boxes it brings up with `answers`.
    static std::vector<ui::ShownBox> pressWith(QWidget* button, std::initializer_list<int> answers);
    // The form's "Paste Form", likewise.
    std::vector<ui::ShownBox> pasteOnForm(PlotForm* form, std::initializer_list<int> answers = {});

    QString databasePath;
    MdiForm* w = nullptr;
};

// The existing-data question.
bool isOverwriteQuestion(const ui::ShownBox& box);

}  // namespace kalto::test
