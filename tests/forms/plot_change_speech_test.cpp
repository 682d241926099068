// What a screen reader is told when a data form changes plot.

#include "forms/PlotForm.h"
#include "forms/groundinspection/GroundInspectionForm.h"
#include "forms/main_road_fixture.h"
#include "forms/site/SiteForm.h"
#include "forms/site/SiteFormLayout.h"
#include "projects/PlotNumberDialog.h"
#include "platform/ui/Errors.h"
#include "shell/MdiForm.h"
#include "support/AccessibleEvents.h"
#include "support/AccessibleTree.h"
#include "support/ModalDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <iostream>

using namespace kalto;
using namespace kalto::test;

namespace {

class PlotChangeSpeech : public MainRoadTest {};

QString describe(const HeardEvent& e)
{
    QString cls = e.object ? QString::fromLatin1(e.object->metaObject()->className()) : QStringLiteral("-");
    QString on = e.object ? e.object->objectName() : QString();
    bool visible = e.object && e.object->isWidgetType() && static_cast<QWidget*>(e.object.data())->isVisible();
    return QStringLiteral("%1 %2(%3) '%4' vis=%5 focused=%6").arg(int(e.type), 4, 16).arg(cls, on, e.name).arg(visible).arg(e.state.focused);
}

void dumpFocused(QAccessibleInterface* i, int depth = 0)
{
    if (!i || depth > 40) return;
    if (i->state().focused) {
        QObject* o = i->object();
        std::cerr << "  FOCUSED: " << (o ? o->metaObject()->className() : "-") << " " << (o ? o->objectName().toStdString() : "")
                  << " '" << i->text(QAccessible::Name).toStdString() << "' invisible=" << i->state().invisible << "\n";
    }
    for (int c = 0; c < i->childCount(); ++c) dumpFocused(i->child(c), depth + 1);
}

TEST_F(PlotChangeSpeech, Explore)
{
    MdiForm& w = startWithProject(databaseWithTwelvePlots());
    ASSERT_FALSE(HasFatalFailure());
    auto* form = static_cast<site::SiteForm*>(openForm(w, &MdiForm::cmdSite, site::kSiteFormName));
    ASSERT_NE(form, nullptr);
    front(w);
    AccessibleEvents heard;
    bool offered = false;
    whenModal<frmPlotNumber>([&](frmPlotNumber* d) {
        offered = true;
        auto* entry = d->findChild<QLineEdit*>("Text2");
        entry->setFocus();
        QTest::keyClicks(entry, "P2");
        heard.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
    });
    form->cmdNewPlot()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->cmdNewPlot(), Qt::Key_Space);
    for (int i = 0; i < 20; ++i) { QTest::qWait(20); }
    std::cerr << "offered=" << offered << " focus=" << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none")
              << " active=" << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none") << "\n";
    for (const HeardEvent& e : heard.events()) std::cerr << describe(e).toStdString() << "\n";
    dumpFocused(application());
}

}  // namespace
