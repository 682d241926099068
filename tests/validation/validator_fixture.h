#pragma once
// A small project for the form validators: plots of the project "Coast"
// (full or ground-inspection plots) and their child rows inserted as the
// forms store them, and the lines a validator's run gives. A second project
// holds rows of its own that no run of "Coast" may report.

#include "support/QtPrinters.h"
#include "support/TestInstall.h"
#include "validation/ValidationRun.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <map>

namespace kalto::test {

using Values = std::map<QString, QVariant>;

class ValidatorTest : public ::testing::Test {
protected:
    void SetUp() override;

    // A row of the table with these values; its key.
    qint64 insert(const QString& table, const Values& values);
    // A plot of "Coast" (or of the other project); its PlotID.
    qint64 plot(const QString& number, const Values& values = {}, bool groundInspection = false);
    qint64 otherPlot(const QString& number, const Values& values = {});
    // A child row of a plot, on PlotID.
    qint64 child(const QString& table, qint64 plotId, Values values);

    // The lines of one validator's run over the plots of one kind.
    QStringList lines(const validation::Validator& validator, bool groundInspection = false);

    TestInstall install;
    db::DatabasePtr db;
    qint64 project = 0;
    qint64 other = 0;
};

}  // namespace kalto::test
