#include "shell/AboutForm.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "shell/ShellWidgets.h"

#include <QCloseEvent>

namespace kalto {

using ui::twipsToPixels;

namespace {

QLabel* whiteLabel(QWidget* parent, const QString& name, int left, int top, int width, int height)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
    label->setFont(ui::sansFont(9.75, true));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    label->setWordWrap(true);
    return label;
}

}  // namespace

AboutForm::AboutForm()
    : QDialog(frmMdiForm(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(QStringLiteral("About KALTO 5.0"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0, 128, 0));
    setPalette(palette);
    setAutoFillBackground(true);
    setFixedSize(twipsToPixels(7830), twipsToPixels(4230));

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Picture1"));
    m_picture->setGeometry(twipsToPixels(270), twipsToPixels(120), twipsToPixels(495), twipsToPixels(495));
    m_picture->setPixmap(ProgramIcon().pixmap(m_picture->size()));

    m_label1 = whiteLabel(this, QStringLiteral("Label1"), 870, 150, 3945, 855);
    m_label1->setAlignment(Qt::AlignCenter);
    m_label1->setText(QStringLiteral("Kalto 5\nEcosystem field plot data entry"));

    m_label2 = whiteLabel(this, QStringLiteral("Label2"), 270, 1320, 7425, 1575);
    m_label2->setText(QStringLiteral("Kalto is designed as a data entry tool for information collected using the") +
                      QStringLiteral(" Vezedurezu Field Forms (QM417: 1-7 and Ground Inspection Forms) as outlined") +
                      QStringLiteral(" in the field manual for describing ecosystems that accompanies the forms; "
                                     "copies are available from the office that issues the forms."));

    m_label3 = whiteLabel(this, QStringLiteral("Label3"), 360, 3060, 7215, 360);
    m_label3->setAlignment(Qt::AlignCenter);
    m_label3->setFrameShape(QFrame::Box);
    m_label3->setText(QStringLiteral("Database layout version 5.003"));

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setGeometry(twipsToPixels(3120), twipsToPixels(3540), twipsToPixels(1455), twipsToPixels(615));
    m_ok->setFont(ui::sansFont(9.75, true));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    m_utilities.emplace();
    ui::applyWindowRules(this);
}

void AboutForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ui::centreOnScreen(this);
}

QLabel* AboutForm::Label(int number) const
{
    switch (number) {
    case 1: return m_label1;
    case 2: return m_label2;
    case 3: return m_label3;
    default: return nullptr;
    }
}

void AboutForm::closeEvent(QCloseEvent* event)
{
    m_utilities.reset();
    QDialog::closeEvent(event);
}

AboutForm* frmAbout() { return FormInstance<AboutForm>::get(); }
bool frmAboutLoaded() { return FormInstance<AboutForm>::loaded(); }

}  // namespace kalto
