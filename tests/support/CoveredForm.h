#pragma once
// A data form left behind another window with an entry typed in it, as the
// tests of leaving reach that state.

namespace kalto {
class MdiForm;
namespace site {
class SiteForm;
}
}  // namespace kalto

namespace kalto::test {

// "&Site" on the main menu; the Site form once it is shown with its lists,
// else nullptr (the test failed saying so).
site::SiteForm* openSiteForm(MdiForm& main);

// The Table Entry Tool put over the form in front the way the program puts
// a window of its own, without the Utilities menu's check of the entry
// being typed there: the form is left behind it with that entry unchecked.
// True when the tool is in front.
bool putToolOverTheForm(MdiForm& main);

}  // namespace kalto::test
