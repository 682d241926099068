#include "shell/WaitWindows.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/Ui.h"
#include "shell/MdiForm.h"
#include "shell/ShellWidgets.h"

#include <QCoreApplication>

namespace kalto {

using ui::twipsToPixels;

namespace {

QWidget* ownerWindow() { return frmMdiForm(); }

void fillBackground(QWidget* w, const QColor& colour)
{
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, colour);
    w->setPalette(palette);
    w->setAutoFillBackground(true);
}

}  // namespace

SaveForm::SaveForm() : QWidget(ownerWindow(), Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmSave"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Saving Data Records ... One moment, please."));
    fillBackground(this, QColor(0, 255, 0));
    setFixedSize(twipsToPixels(6255), twipsToPixels(225));
}

void SaveForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ui::centreOnScreen(this);
}

GaugeForm::GaugeForm()
    : QWidget(ownerWindow(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmGauge"));
    setAttribute(Qt::WA_DeleteOnClose);
    fillBackground(this, QColor(0, 128, 0));
    setFixedSize(twipsToPixels(7125), twipsToPixels(1845));

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setFont(ui::sansFont(13.5));
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(palette);
    m_label->setGeometry(twipsToPixels(720), twipsToPixels(240), twipsToPixels(5655), twipsToPixels(375));

    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("Gauge1"));
    m_gauge->setGeometry(twipsToPixels(450), twipsToPixels(1110), twipsToPixels(6375), twipsToPixels(405));
    m_gauge->setTextVisible(false);
}

void GaugeForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ui::centreOnScreen(this);
    // Every showing starts from nothing done.
    m_gauge->setValue(m_gauge->minimum());
}

SaveForm* frmSave() { return FormInstance<SaveForm>::get(); }
GaugeForm* frmGauge() { return FormInstance<GaugeForm>::get(); }
bool frmSaveLoaded() { return FormInstance<SaveForm>::loaded(); }
bool frmGaugeLoaded() { return FormInstance<GaugeForm>::loaded(); }

void ShowWaitWindow(const QString& caption)
{
    SaveForm* form = frmSave();
    form->setWindowTitle(caption);
    form->show();
    form->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CloseWaitWindow()
{
    if (frmSaveLoaded()) FormInstance<SaveForm>::unload();
}

}  // namespace kalto
