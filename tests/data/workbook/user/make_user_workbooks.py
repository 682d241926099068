#!/usr/bin/python3
# Writes project workbooks the way a field office makes and edits them, with
# tools that are not this program: openpyxl and xlwt write them, LibreOffice
# (headless) opens and saves some of them again. Run by hand (python3-openpyxl,
# python3-xlwt, libreoffice-calc-nogui); the files it writes are committed
# beside it, so the tests need none of these tools.
#
#   typed.xlsx          plot numbers, a zone and a site series typed as numbers,
#                       blank Yes/No cells, a date before 1900 (openpyxl)
#   typed_lo.xlsx       typed.xlsx with notes holding CR LF and control
#                       characters, opened and saved by LibreOffice
#   uncached.xlsx       a formula saved without its result (openpyxl)
#   formulas_lo.xlsx    formulas with their results (uncached.xlsx saved by LibreOffice)
#   formulas.xls        formulas without results, =TRUE() for Yes/No (xlwt)
#   formulas_lo.xls     formulas.xls saved by LibreOffice: results stored
#   text_formula_lo.xls a formula giving a text, saved by LibreOffice (which
#                       stores 0 for its result)
#   two_plots_lo.xls    ../two_plots.xls saved by LibreOffice (TRUE/FALSE as formulas)
#   long_text.xls       a note of 20,000 characters (xlwt)
import datetime
import os
import re
import shutil
import subprocess
import tempfile
import zipfile

import openpyxl
import xlwt

here = os.path.dirname(os.path.abspath(__file__))
source = os.path.join(here, '..', '..', '..', '..', 'src', 'exchange', 'projects', 'ProjectWorkbookSheets.cpp')
text = open(source).read()
sheets = []
for m in re.finditer(r'\{"(\w+)", "\w+", "\w+",\s*split\((.*?)\)\}', text, re.S):
    sheets.append((m.group(1), ''.join(re.findall(r'"([^"]*)"', m.group(2))).split()))
assert len(sheets) == 11


def write_xlsx(path, rows):
    book = openpyxl.Workbook()
    book.remove(book.active)
    for name, columns in sheets:
        ws = book.create_sheet(name)
        ws.append(columns)
        for row in rows.get(name, []):
            ws.append([row.get(c) for c in columns])
            for c, column in enumerate(columns, start=1):
                if isinstance(row.get(column), datetime.date):
                    ws.cell(ws.max_row, c).number_format = 'mm/dd/yyyy'
    book.save(path)


def write_xls(path, rows):
    book = xlwt.Workbook(encoding='utf-8')
    day = xlwt.easyxf(num_format_str='mm/dd/yyyy')
    for name, columns in sheets:
        ws = book.add_sheet(name)
        for c, column in enumerate(columns):
            ws.write(0, c, column)
        for r, row in enumerate(rows.get(name, []), start=1):
            for c, column in enumerate(columns):
                if column not in row:
                    continue
                value = row[column]
                if isinstance(value, str) and value.startswith('='):
                    # xlwt spells the constants without brackets.
                    ws.write(r, c, xlwt.Formula(value[1:].replace('()', '')))
                elif isinstance(value, datetime.date):
                    ws.write(r, c, value, day)
                else:
                    ws.write(r, c, value)
    book.save(path)


def libreoffice_save(path, target, kind):
    # LibreOffice opens the file and saves it in its own way.
    with tempfile.TemporaryDirectory() as out, tempfile.TemporaryDirectory() as profile:
        subprocess.run(['soffice', '-env:UserInstallation=file://' + profile, '--headless', '--convert-to', kind,
                        '--outdir', out, path], check=True, stdout=subprocess.DEVNULL)
        produced = os.path.join(out, os.path.splitext(os.path.basename(path))[0] + '.' + kind.split(':')[0])
        shutil.move(produced, target)


def replace_in_part(path, part, old, new):
    # Puts a text into a sheet as a spreadsheet program escapes it.
    with zipfile.ZipFile(path) as z:
        items = [(i, z.read(i.filename)) for i in z.infolist()]
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        for info, data in items:
            if info.filename == part:
                assert old.encode() in data, (part, old)
                data = data.replace(old.encode(), new.encode())
            z.writestr(info, data)


typed = {
    'tblPlotData': [
        {'ProjectName': 'Typed', 'PlotNumber': 12, 'Zone': 12, 'SiteSeries': 1, 'Elevation': 1250,
         'Date': datetime.date(1850, 6, 1), 'SiteNotes': 'NOTE1'},
        {'ProjectName': 'Typed', 'PlotNumber': 12.5, 'Zone': 'IDF', 'Orlanti': True, 'SiteNotes': 'NOTE2'},
    ],
    'tblMensuration': [
        {'PlotNumber': 12, 'TreeNUM': 1, 'DBH': 23.5, 'TreeSpp': 'Fd'},
        {'PlotNumber': 12, 'TreeNUM': 2, 'DBH': 31, 'TreeSpp': 'Pl'},
    ],
    'tblOrganicHorizons': [{'PlotNumber': 12.5, 'Horizon': 'LF', 'DepthUpper': 4}],
    'LayerSpecies': [{'ProjectName': 'Typed', 'PlotNumber': 12, 'Layer': 'A', 'Species': 'FDI', 'Cover': 30}],
}
write_xlsx(os.path.join(here, 'typed.xlsx'), typed)
libreoffice_save(os.path.join(here, 'typed.xlsx'), os.path.join(here, 'typed_lo.xlsx'), 'xlsx')
# The notes as LibreOffice writes a CR LF, a BEL and a literal "_x0041_"
# typed by a user (its "_" escaped).
replace_in_part(os.path.join(here, 'typed_lo.xlsx'), 'xl/sharedStrings.xml', 'NOTE1',
                'Line1_x000D_\nLine2')
replace_in_part(os.path.join(here, 'typed_lo.xlsx'), 'xl/sharedStrings.xml', 'NOTE2',
                'bell_x0007_ and _x005F_x0041_')

formulas = {
    'tblPlotData': [
        {'ProjectName': 'Formulas', 'PlotNumber': 'F1', 'Orlanti': '=FALSE()', 'Elevation': '=1200+50',
         'SiteNotes': '="dry "&"ridge"'},
        {'ProjectName': 'Formulas', 'PlotNumber': 'F2', 'Orlanti': '=TRUE()', 'Elevation': 900},
    ],
    'tblMensuration': [{'PlotNumber': 'F1', 'TreeNUM': 1, 'DBH': '=20+3.5', 'TreeSpp': 'Fd'}],
}
write_xlsx(os.path.join(here, 'uncached.xlsx'), formulas)
libreoffice_save(os.path.join(here, 'uncached.xlsx'), os.path.join(here, 'formulas_lo.xlsx'), 'xlsx')
# LibreOffice keeps no text result of a formula in an .xls (it writes 0):
# the text formula goes into a workbook of its own, which must be refused.
numbers_only = {name: [{k: v for k, v in row.items() if k != 'SiteNotes'} for row in rows]
                for name, rows in formulas.items()}
write_xls(os.path.join(here, 'formulas.xls'), numbers_only)
libreoffice_save(os.path.join(here, 'formulas.xls'), os.path.join(here, 'formulas_lo.xls'), 'xls')
write_xls(os.path.join(here, 'text_formula.xls'), formulas)
libreoffice_save(os.path.join(here, 'text_formula.xls'), os.path.join(here, 'text_formula_lo.xls'), 'xls')
os.remove(os.path.join(here, 'text_formula.xls'))
libreoffice_save(os.path.join(here, '..', 'two_plots.xls'), os.path.join(here, 'two_plots_lo.xls'), 'xls')

write_xls(os.path.join(here, 'long_text.xls'), {
    'tblPlotData': [{'ProjectName': 'Long', 'PlotNumber': 'L1', 'SiteNotes': 'n' * 20000}],
})
