#pragma once
// frmXML ("XML EXPORT"): the project manager's "Export XML" for the chosen
// project. The user picks the form sections in a grid of check boxes and
// the target file; the document and its schema copy are written and the
// window closes. It works on its own copy of the project's key and name:
// the open project stays the current one.

#include "exchange/xml/XmlSections.h"
#include "platform/db/Database.h"

#include <QDateTime>
#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kalto {

namespace ui {
class DataGrid;
}

inline const QString kXmlExportWindowName = QStringLiteral("frmXML");

class frmXML : public QDialog {
    Q_OBJECT
public:
    explicit frmXML(QWidget* parent = nullptr);
    ~frmXML() override;

    // The project to export, as the opener gives it.
    void setProject(qint64 projectId, const QString& projectName);
    qint64 projectId() const { return m_projectId; }

    QLabel* lblProjectName() const { return m_lblProjectName; }
    ui::DataGrid* SSDBGrid1() const { return m_grid; }
    QPushButton* cmdExport() const { return m_cmdExport; }
    QPushButton* cmdCancel() const { return m_cmdCancel; }
    QProgressBar* ProgressBar1() const { return m_progress; }
    QLabel* lblNote() const { return m_lblNote; }

    // The sections the ticks choose ("GIF" chooses none).
    xml::Sections chosenSections();

    // The moment the document names; tests fix it.
    static void setClock(std::function<QDateTime()> clock);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
    void cmdExport_Click();
    void unload();

    qint64 m_projectId = 0;
    QString m_projectName;
    // The database the project was chosen in: another one opened since
    // may hold another project under the same key.
    std::weak_ptr<db::Database> m_database;
    bool m_placed = false;
    QLabel* m_lblProjectName = nullptr;
    ui::DataGrid* m_grid = nullptr;
    QPushButton* m_cmdExport = nullptr;
    QPushButton* m_cmdCancel = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_lblNote = nullptr;
};

// The window, made and shown modeless on the first call, centred on `main`;
// a later call while it is up gives it the new project.
frmXML* ShowXmlExport(qint64 projectId, const QString& projectName, QWidget* main);
// The window while it is loaded, else nullptr.
frmXML* LoadedXmlExport();

}  // namespace kalto
