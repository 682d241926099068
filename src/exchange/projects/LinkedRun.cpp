/*
 * Keeps the progress window in step with a run, and on destruction hides it, hands activation back
 * to the window noted before it was shown, and detaches the linked tables.
 */
#include "exchange/projects/LinkedRun.h"

#include "projects/Linking.h"
#include "shell/WaitWindows.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

namespace kalto::exchange {

ProgressGauge::ProgressGauge(int maximum, const QString& caption, int value) : m_before(QApplication::activeWindow())
{
    GaugeForm* form = frmGauge();
    // It only shows progress: the keyboard stays with the project manager.
    form->setAttribute(Qt::WA_ShowWithoutActivating);
    form->show();
    form->Gauge1()->setRange(0, maximum);
    form->Gauge1()->setValue(0);
    form->Label1()->setText(caption);
    form->repaint();
    form->Gauge1()->setValue(value);
}

ProgressGauge::~ProgressGauge()
{
    if (frmGaugeLoaded()) frmGauge()->hide();
    // A window manager would do this; without one nothing does.
    QWidget* now = QApplication::activeWindow();
    // Activation goes back only if no window of the application is active or the gauge still is,
    // so a window the user turned to during the run keeps it. The QPointer reads null if the
    // earlier window was destroyed meanwhile.
    if (m_before && m_before->isVisible() && (!now || (frmGaugeLoaded() && now == frmGauge()))) {
        m_before->activateWindow();
        QApplication::setActiveWindow(m_before);
    }
}

void ProgressGauge::step(const QString& caption, int value)
{
    if (!frmGaugeLoaded()) return;
    GaugeForm* form = frmGauge();
    form->Label1()->setText(caption);
    form->Gauge1()->setValue(value);
    form->Label1()->repaint();
}

LinksDropped::~LinksDropped() { DetachTables(m_db); }

}  // namespace kalto::exchange
