// The tree forms' validators: measured trees, wildlife trees and woody
// debris pieces, all against the lists of USysTableOfListsMen.
#include "validation/FormValidators.h"

namespace kalto::validation {

namespace {

const QString kList = QStringLiteral("USysTableOfListsMen");

QString latin1(const char* text)
{
    return QString::fromLatin1(text);
}

// The value a line names: a check's coded column comes last.
QString value(const db::Row& row)
{
    return LineText(row[row.size() - 1]);
}

// --- Mensuration -------------------------------------------------------------------------

struct TreeCode {
    const char* column;  // as the line names it; "MistleToe" is the Mistletoe column
    const char* listPrefix;
    bool skipEmpty;      // a defect list judges an empty text as a code
};

const TreeCode kTreeCodes[] = {
    {"DamageSeverity", "DamageSeverity", true},
    {"DamageType", "DamageType", true},
    {"Conks", "DefectOccurrence", false},
    {"BlindConks", "DefectOccurrence", false},
    {"Scars", "DefectOccurrence", false},
    {"ForkOrCrook", "DefectOccurrence", false},
    {"FrostCrack", "DefectOccurrence", false},
    {"MistleToe", "DefectOccurrence", false},
    {"RottenBranch", "DefectOccurrence", false},
    {"DeadOrBrokenTop", "DefectOccurrence", false},
};

// --- Tree attributes -----------------------------------------------------------------------

struct AttributeCode {
    const char* column;
    const char* listColumn;
    const char* label;
};

// The condition codes, checked after the species: they judge an empty text
// as a code, and their lines come as the database returns the rows.
const AttributeCode kAttributeCodes[] = {
    {"CrownClass", "CrownClassCode", ",Crown Class: "},
    {"Appearance", "AppearanceCode", ",Appearance: "},
    {"CrownCondition", "CrownConditionCode", ",Crown Condition: "},
    {"BarkRetention", "BarkRetentionCode", ",Bark Retention: "},
    {"WoodCondition", "WoodConditionCode", ",Wood Condition: "},
};

// A tree's species against the species list, by plot number and species.
CodeCheck speciesCheck(const QString& table)
{
    return {.column = QStringLiteral("TreeSpp"),
            .table = table,
            .childColumn = QStringLiteral("TreeSpp"),
            .listTable = kList,
            .listColumn = QStringLiteral("SpeciesCode")};
}

}  // namespace

void ValidateMWForm(ValidationRun& run)
{
    const QString first = QStringLiteral("Mensuration Form, PlotNumber: ");
    const QString species = QStringLiteral(", Tree Species: ");
    run.checkCodes(speciesCheck(QStringLiteral("tblMensuration")),
                   [&](const db::Row& r) { return first + LineText(r[0]) + species + LineText(r[1]); });
    for (const TreeCode& c : kTreeCodes) {
        const QString column = latin1(c.column);
        run.checkCodes({.column = column,
                        .table = QStringLiteral("tblMensuration"),
                        .childColumn = QStringLiteral("TreeSpp"),
                        .listTable = kList,
                        .listColumn = latin1(c.listPrefix) + QStringLiteral("Code"),
                        .skipEmpty = c.skipEmpty},
                       [&](const db::Row& r) {
                           return first + LineText(r[0]) + species + LineText(r[1]) + u',' + column +
                                  QStringLiteral(": ") + value(r);
                       });
    }
}

void ValidateTreeAttributesWildlife(ValidationRun& run)
{
    const QString first = QStringLiteral("Tree Attributes Form, PlotNumber: ");
    const QString table = QStringLiteral("tblTreeAttributesWildlife");
    run.checkCodes(speciesCheck(table),
                   [&](const db::Row& r) { return first + LineText(r[0]) + QStringLiteral(",Tree Species: ") + value(r); });
    for (const AttributeCode& c : kAttributeCodes) {
        const QString label = latin1(c.label);
        run.checkCodes({.column = latin1(c.column),
                        .table = table,
                        .childColumn = {},
                        .listTable = kList,
                        .listColumn = latin1(c.listColumn),
                        .skipEmpty = false,
                        .sorted = false},
                       [&](const db::Row& r) { return first + LineText(r[0]) + label + value(r); });
    }
}

void ValidateCWDForm(ValidationRun& run)
{
    const QString first = QStringLiteral("CWD Form, PlotNumber: ");
    run.checkCodes(speciesCheck(QStringLiteral("tblCWDList")), [&](const db::Row& r) {
        return first + LineText(r[0]) + QStringLiteral(", Tree Species: ") + value(r);
    });
}

}  // namespace kalto::validation
