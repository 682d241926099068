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
#   empty_text_lo.xlsx  formulas whose result is an empty text, computed and
#   empty_text_lo.xls   saved by LibreOffice (from an openpyxl workbook)
#   dates_lo.xls        dates from 1850 to 9999 and one with a time of day,
#   dates1904_lo.xls    in a workbook counting from 1900 and one from 1904
#                       (openpyxl workbooks saved as .xls by LibreOffice)
#   plot_numbers_lo.xlsx a child row whose plot number has a trailing blank,
#                       child rows of a plot the workbook does not hold, and
#                       rows holding only the project name, filled down past
#                       the data (saved by LibreOffice)
#   no_plot_number.xlsx a plot row with data but no plot number (openpyxl)
#   xls_named.xlsx      formulas_lo.xls under an .xlsx name
#   many_columns.xlsx   a plot sheet with 2,000 columns of the office's own
#                       beside the workbook's (openpyxl)
#   locked.xlsx         the container of an .xlsx saved with a password: a
#                       compound file holding the EncryptionInfo and
#                       EncryptedPackage streams (LibreOffice here saves no
#                       such file; the streams' bytes are not read)
import datetime
import os
import shutil
import struct
import sys
import tempfile
import zipfile

import olefile
import openpyxl
import xlwt
from openpyxl.utils.datetime import CALENDAR_MAC_1904

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, '..'))
from project_workbooks import libreoffice_save, project_sheets, write_xlsx  # noqa: E402

sheets = project_sheets()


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

# A formula whose result is an empty text: in a text and in a number column.
empty_text = {
    'tblPlotData': [
        {'ProjectName': 'Empty', 'PlotNumber': 'E1', 'Elevation': '=IF(1>2,5,"")', 'SiteNotes': '=IF(1>2,"none","")',
         'Zone': '="ID"&"F"'},
        {'ProjectName': 'Empty', 'PlotNumber': 'E2', 'Elevation': '=1000+20', 'SiteNotes': 'typed'},
    ],
}
with tempfile.TemporaryDirectory() as work:
    source = os.path.join(work, 'empty_text.xlsx')
    write_xlsx(source, empty_text)
    libreoffice_save(source, os.path.join(here, 'empty_text_lo.xlsx'), 'xlsx')
    libreoffice_save(source, os.path.join(here, 'empty_text_lo.xls'), 'xls')

# The dates FreeXL's own date text gets wrong, and a time of day.
dates = {
    'tblPlotData': [
        {'ProjectName': 'Dates', 'PlotNumber': 'D1', 'Date': datetime.date(1850, 6, 1),
         'CWDDate': datetime.date(1899, 12, 31), 'WHADate': datetime.datetime(2040, 7, 15, 13, 45, 30),
         'TreeAttributesDate': datetime.date(1900, 3, 1)},
        {'ProjectName': 'Dates', 'PlotNumber': 'D2', 'Date': datetime.date(2100, 3, 1),
         'CWDDate': datetime.date(2100, 12, 31), 'WHADate': datetime.date(9999, 12, 31)},
    ],
}
with tempfile.TemporaryDirectory() as work:
    for name, epoch in (('dates_lo', None), ('dates1904_lo', CALENDAR_MAC_1904)):
        source = os.path.join(work, name + '.xlsx')
        write_xlsx(source, dates, epoch)
        libreoffice_save(source, os.path.join(here, name + '.xls'), 'xls')

# Plot numbers as a field office leaves them.
numbers = {
    'tblPlotData': [
        {'ProjectName': 'Numbers', 'PlotNumber': '007', 'Elevation': 700},
        {'ProjectName': 'Numbers', 'PlotNumber': 'P2', 'Elevation': 800},
    ] + [{'ProjectName': 'Numbers'}] * 10,
    'tblMensuration': [
        {'PlotNumber': '007 ', 'TreeNUM': 1, 'DBH': 20},
        {'PlotNumber': 'P9', 'TreeNUM': 2, 'DBH': 30},
        {'PlotNumber': 'P2', 'TreeNUM': 3, 'DBH': 40},
        {'TreeNUM': 4, 'DBH': 50},
    ],
    'LayerSpecies': [
        {'ProjectName': 'Numbers', 'PlotNumber': ' 007', 'Layer': 'A', 'Species': 'FDI', 'Cover': 30},
        {'ProjectName': 'Numbers', 'PlotNumber': 'P9', 'Layer': 'A', 'Species': 'PINUPON', 'Cover': 5},
    ] + [{'ProjectName': 'Numbers'}] * 3,
}
with tempfile.TemporaryDirectory() as work:
    source = os.path.join(work, 'plot_numbers.xlsx')
    write_xlsx(source, numbers)
    libreoffice_save(source, os.path.join(here, 'plot_numbers_lo.xlsx'), 'xlsx')

write_xlsx(os.path.join(here, 'no_plot_number.xlsx'), {
    'tblPlotData': [
        {'ProjectName': 'Unnumbered', 'PlotNumber': 'N1', 'Elevation': 700},
        {'ProjectName': 'Unnumbered', 'Elevation': 800, 'SiteNotes': 'which plot?'},
    ],
})

shutil.copyfile(os.path.join(here, 'formulas_lo.xls'), os.path.join(here, 'xls_named.xlsx'))

wide = openpyxl.Workbook()
wide.remove(wide.active)
for name, columns in sheets:
    ws = wide.create_sheet(name)
    if name == 'tblPlotData':
        extra = ['Extra%d' % i for i in range(1, 2001)]
        ws.append(columns + extra)
        ws.append(['Wide', 'W1'] + [None] * (len(columns) - 2) + list(range(1, 2001)))
    else:
        ws.append(columns)
wide.save(os.path.join(here, 'many_columns.xlsx'))


def write_compound_file(path, streams):
    # A compound file of 512-byte sectors: one sector of the allocation
    # table, one of the directory, then each stream (4096 bytes or more, so
    # that none goes to the mini stream) in sectors of its own.
    sectors = []
    chains = []
    for name, data in streams:
        assert len(data) >= 4096 and len(data) % 512 == 0
        first = 2 + len(sectors)
        sectors += [data[i:i + 512] for i in range(0, len(data), 512)]
        chains.append((name, first, len(data)))
    fat = [0xFFFFFFFD, 0xFFFFFFFE]  # the table's own sector, the directory's chain end
    for name, first, size in chains:
        count = size // 512
        fat += [first + i + 1 for i in range(count - 1)] + [0xFFFFFFFE]
    assert len(fat) <= 128
    fat += [0xFFFFFFFF] * (128 - len(fat))

    def entry(name, kind, child, right, start, size):
        encoded = name.encode('utf-16-le') + b'\0\0'
        return (encoded.ljust(64, b'\0') + struct.pack('<HBB3I', len(encoded), kind, 1, 0xFFFFFFFF, right, child) +
                b'\0' * 36 + struct.pack('<IIxxxx', start, size))

    directory = entry('Root Entry', 5, 1, 0xFFFFFFFF, 0xFFFFFFFE, 0)
    for i, (name, first, size) in enumerate(chains):
        right = i + 2 if i + 1 < len(chains) else 0xFFFFFFFF
        directory += entry(name, 2, 0xFFFFFFFF, right, first, size)
    directory = directory.ljust(512, b'\0')
    header = (b'\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1' + b'\0' * 16 + struct.pack('<HHHH', 0x3E, 3, 0xFFFE, 9) +
              struct.pack('<H', 6) + b'\0' * 6 + struct.pack('<IIIIIIIII', 0, 1, 1, 0, 4096, 0xFFFFFFFE, 0,
                                                            0xFFFFFFFE, 0))
    header += struct.pack('<I', 0) + struct.pack('<I', 0xFFFFFFFF) * 108
    assert len(header) == 512
    with open(path, 'wb') as f:
        f.write(header + struct.pack('<128I', *fat) + directory + b''.join(sectors))


locked = os.path.join(here, 'locked.xlsx')
write_compound_file(locked, [('EncryptionInfo', b'\x04\x00\x04\x00' + b'\0' * 4092),
                             ('EncryptedPackage', os.urandom(8192))])
assert sorted(olefile.OleFileIO(locked).listdir()) == [['EncryptedPackage'], ['EncryptionInfo']]
