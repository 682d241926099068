// The filtered export is driven through the reporting window as its own
// tests drive it: the same fixture, built into this test program too.
#include "reports/reports_fixture.cpp"
