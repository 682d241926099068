#pragma once
// The Edit menu's "Copy Form" and the copy buffer table the form copies fill.

#include <QString>
#include <functional>

namespace kalto {

// Leaves an empty work table tmpCopyTable (Include, Field, FieldName, Value,
// all text) in the open user database. Reports nothing: with no database open
// it does nothing, and when the table cannot be replaced the old one is
// emptied. Value is a long-text column so that copied notes fit whole.
void CreateCopyTable();

// The form copies register themselves here by the form name they copy
// ("frmSite1", "frmOrlanti2", …); the Edit menu's "Copy Form" runs the one
// registered for gCurrentFormName (compared exactly, case included) and does
// nothing when no copy is registered for it.
void RegisterFormCopy(const QString& formName, std::function<void()> copy);
void CopyCurrentForm();

}  // namespace kalto
