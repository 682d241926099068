#include "projects/NewProjectDialog.h"

#include "platform/registry/Registry.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "projects/ProjectChoices.h"
#include "shell/Globals.h"
#include "shell/PlotKeys.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace kalto {

namespace {

QLabel* boldLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

void paint(QWidget* w, const QColor& colour)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Button, colour);
    w->setPalette(p);
}

}  // namespace

frmNewProject::frmNewProject(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("frmNewProject");
    setWindowTitle("Enter Project Name and Type");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    paint(this, QColor(192, 255, 192));
    setFixedSize(ui::twipsToPixels(5400), ui::twipsToPixels(3000));

    boldLabel(this, ui::controlName("Label1", 0), "Enter Project Name")->setGeometry(8, 16, 140, 20);
    m_name = new QLineEdit(this);
    m_name->setObjectName("Text1");
    m_name->setGeometry(152, 14, 190, 22);
    m_name->installEventFilter(this);
    ui::selectAllOnFocus(m_name);

    boldLabel(this, ui::controlName("Label1", 1), "Choose Project Type")->setGeometry(8, 56, 140, 20);
    const char* captions[2] = {"Kalto", "SIQEL"};
    for (int i = 0; i < 2; ++i) {
        m_options[i] = new QRadioButton(captions[i], this);
        m_options[i]->setObjectName(ui::controlName("Option1", i));
        m_options[i]->setGeometry(152 + i * 96, 54, 90, 22);
        paint(m_options[i], QColor(255, 255, 192));
        connect(m_options[i], &QRadioButton::clicked, this, [this, i] { chooseType(i); });
    }
    m_stemAnalysis = new QCheckBox("Stem Analysis", this);
    m_stemAnalysis->setObjectName("Check1");
    m_stemAnalysis->setGeometry(248, 84, 110, 22);
    m_stemAnalysis->hide();

    m_continue = new QPushButton("C&ontinue", this);
    m_continue->setObjectName("Command1");
    m_continue->setGeometry(80, 140, 100, 30);
    m_continue->setDefault(true);
    paint(m_continue, QColor(192, 255, 255));
    connect(m_continue, &QPushButton::clicked, this, &frmNewProject::onContinue);

    m_cancel = new QPushButton("&Cancel", this);
    m_cancel->setObjectName("Command2");
    m_cancel->setGeometry(200, 140, 100, 30);
    connect(m_cancel, &QPushButton::clicked, this, &frmNewProject::reject);
    ui::applyWindowRules(this);

    gStemAnalysis = false;  // every new dialog starts unticked
    const QString stored = registry::RegistryRead(registry::kKaltoKey, "Project").trimmed();
    if (stored == "0" || stored == "1") {
        m_options[stored.toInt()]->setChecked(true);
        chooseType(stored.toInt());
    }
}

frmNewProject::~frmNewProject() = default;

void frmNewProject::chooseType(int type)
{
    m_stemAnalysis->setVisible(type == 1);
    registry::RegistryWriteSoon(registry::kKaltoKey, "Project", QString::number(type), registry::kRegSz);
    m_type = type;
}

// The blanks around a name are dropped when it is handed over.
bool frmNewProject::nameTooLong() const { return TypedKey(m_name->text()).size() > kMaxNameLength; }

bool frmNewProject::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_name) {
        // Cancel always cancels, and a box or window coming up in front is
        // no leaving of the name.
        const auto reason = event->type() == QEvent::FocusOut ? static_cast<QFocusEvent*>(event)->reason() : Qt::OtherFocusReason;
        if (event->type() == QEvent::FocusOut && !m_refusing && isVisible() && nameTooLong() &&
            reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            !ui::isCancelButton(QApplication::focusWidget())) {
            // Refuse once, then return the focus; the guard keeps the focus
            // change made by the box itself from refusing again.
            m_refusing = true;
            ui::MsgBox("Please limit your Project Name to 20 characters.");
            m_name->setFocus();
            m_refusing = false;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmNewProject::onContinue()
{
    // One refusal at a time: the checks stop at the first.
    if (m_name->text().trimmed().isEmpty()) {
        ui::MsgBox("Please enter a Project Name before continuing.");
        return;
    }
    // Enter reaches Continue without the name box losing the focus, so the
    // length is tested here too.
    if (nameTooLong()) {
        m_refusing = true;
        ui::MsgBox("Please limit your Project Name to 20 characters.");
        m_name->setFocus();
        m_refusing = false;
        return;
    }
    if (ShowsAsNoName(m_name->text())) {
        m_refusing = true;
        ui::MsgBox(NoNameRefusedMessage(m_name->text()));
        m_name->setFocus();
        m_refusing = false;
        return;
    }
    if (m_type < 0) {
        ui::MsgBox("Please choose a Project Type before continuing.");
        return;
    }
    gCurrentProjectName = TypedKey(m_name->text());
    gCurrentProjectType = m_type;
    // Stem analysis belongs to site-index projects only.
    gStemAnalysis = m_type == 1 && m_stemAnalysis->isChecked();
    accept();
}

void frmNewProject::reject()
{
    gCurrentProjectName.clear();
    QDialog::reject();
}

}  // namespace kalto
