#!/usr/bin/python3
# Writes merged.xls, a project workbook of the .xls kind as a spreadsheet
# user edits one: the Zone of two plots merged into one cell to say "both
# CWH" (L2:L3), which the file keeps in the first cell alone. Run by hand
# (python3-xlwt); the file it writes is committed beside it.
import os
import sys

import xlwt

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, '..'))
from project_workbooks import project_sheets  # noqa: E402

sheets = project_sheets()

rows = {
    'tblPlotData': [{'ProjectName': 'Merged', 'PlotNumber': 'M1'}, {'ProjectName': 'Merged', 'PlotNumber': 'M2'}],
    'tblMensuration': [{'PlotNumber': 'M1', 'TreeNUM': 1}, {'PlotNumber': 'M2', 'TreeNUM': 2}],
}

book = xlwt.Workbook(encoding='utf-8')
for name, columns in sheets:
    ws = book.add_sheet(name)
    for c, column in enumerate(columns):
        ws.write(0, c, column)
    for r, row in enumerate(rows.get(name, []), start=1):
        for c, column in enumerate(columns):
            if column in row:
                ws.write(r, c, row[column])
    if name == 'tblPlotData':
        zone = columns.index('Zone')
        ws.write_merge(1, 2, zone, zone, 'CWH')
book.save(os.path.join(here, 'merged.xls'))
