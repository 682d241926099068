# The eleven sheets of a project workbook and their headings, read from the
# program's own list, for the scripts that make the workbooks of the tests.
import os
import re

_source = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'src', 'exchange', 'projects',
                       'ProjectWorkbookSheets.cpp')


def project_sheets():
    # [(sheet, [heading, ...]), ...] in the workbook's order.
    text = open(_source).read()
    sheets = []
    for m in re.finditer(r'\{"(\w+)", "\w+", "\w+",\s*split\((.*?)\)\}', text, re.S):
        sheets.append((m.group(1), ''.join(re.findall(r'"([^"]*)"', m.group(2))).split()))
    assert len(sheets) == 11
    return sheets
