#!/usr/bin/python3
# Writes two_plots.xls, a workbook of the older releases' .xls kind with the
# eleven sheets of a project workbook: two plots and a few rows below them.
# Run by hand (python3-xlwt); the file it writes is committed beside it.
import datetime
import os

import xlwt

from project_workbooks import project_sheets

here = os.path.dirname(os.path.abspath(__file__))
sheets = project_sheets()

day = xlwt.easyxf(num_format_str='mm/dd/yyyy')
rows = {
    'tblPlotData': [
        {'ProjectName': 'Old XLS', 'PlotNumber': 'X1', 'Orlanti': False, 'Date': datetime.date(1999, 7, 14),
         'Zone': 'IDF', 'Elevation': 1250, 'SiteNotes': "Dry ridge, O'Neil's line", 'SlopeGradient': 12},
        {'ProjectName': 'Old XLS', 'PlotNumber': 'x2', 'Orlanti': True, 'Zone': 'ICH', 'UTMZone': 11,
         'CrownClosure': 40},
    ],
    'tblMensuration': [
        {'PlotNumber': 'X1', 'TreeNUM': 1, 'DBH': 23.5, 'TreeSpp': 'Fd', 'SummaryDataFlag': True},
        {'PlotNumber': 'X2', 'TreeNUM': 2, 'DBH': '31', 'TreeSpp': 'Pl', 'SummaryDataFlag': 'False'},
        {'PlotNumber': 'Z9', 'TreeNUM': 3, 'DBH': 5},
    ],
    'tblOrganicHorizons': [{'PlotNumber': 'X1', 'Horizon': 'LF', 'DepthUpper': 4, 'DepthLower': 0}],
    'LayerSpecies': [
        {'ProjectName': 'Old XLS', 'PlotNumber': 'X1', 'Layer': 'A', 'Species': 'FDI', 'Cover': 30},
        {'ProjectName': 'Old XLS', 'PlotNumber': 'X1', 'Layer': 'A', 'Species': 'PINUPON', 'Cover': 5},
        {'ProjectName': 'Old XLS', 'PlotNumber': 'x2', 'Layer': 'C', 'Species': 'PSEUSPI', 'Cover': 2.5},
    ],
    'tblCWDList': [{'PlotNumber': 'x2', 'TreeSpp': 'Fd', 'Diameter': 12, 'DecayClass': '3', 'TransectNum': 1}],
}

book = xlwt.Workbook(encoding='utf-8')
for name, columns in sheets:
    ws = book.add_sheet(name)
    for c, column in enumerate(columns):
        ws.write(0, c, column)
    for r, row in enumerate(rows.get(name, []), start=1):
        for c, column in enumerate(columns):
            if column not in row:
                continue
            value = row[column]
            if isinstance(value, datetime.date):
                ws.write(r, c, value, day)
            else:
                ws.write(r, c, value)
book.save(os.path.join(here, 'two_plots.xls'))
