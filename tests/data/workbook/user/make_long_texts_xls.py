#!/usr/bin/python3
# Writes long_texts_lo.xls, a project workbook of the .xls kind holding
# notes as long as a cell holds, as LibreOffice writes them: openpyxl makes
# the workbook, LibreOffice (headless) opens it and saves it as .xls, which
# splits each long text over CONTINUE records with a flags byte at each
# (one byte a character for L1's 30,000-character note, two for L2's
# 32,767-character note, which holds characters beyond Latin-1). Then xlrd
# reads every note back whole, and the texts are checked to run over more
# than two records. Run by hand (python3-openpyxl, python3-xlrd,
# libreoffice-calc-nogui); the file it writes is committed beside it, so the
# tests need none of these tools. The notes are made again by the tests
# from long_note() below.
import os
import struct
import sys
import tempfile

import xlrd
from xlrd import compdoc

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, '..'))
from project_workbooks import libreoffice_save, write_xlsx  # noqa: E402


def long_note(length, words):
    # Numbered words, so that a character lost or doubled anywhere shows.
    out = []
    i = 0
    while sum(len(w) for w in out) < length:
        out.append('%s%05d ' % (words[i % len(words)], i))
        i += 1
    return ''.join(out)[:length]


notes = {
    'L1': long_note(30000, ['café', 'ridge', 'Dryas']),
    'L2': long_note(32767, ['łąka', 'slope—', 'Ωmega']),
}
rows = {
    'tblPlotData': [
        {'ProjectName': 'Long', 'PlotNumber': 'L1', 'Zone': 'CWH', 'SiteNotes': notes['L1'], 'SoilNotes': 'short'},
        {'ProjectName': 'Long', 'PlotNumber': 'L2', 'Zone': 'IDF', 'SiteNotes': notes['L2'], 'Elevation': 1250},
    ],
    'tblMensuration': [
        {'PlotNumber': 'L1', 'TreeNUM': 1, 'DBH': 23.5, 'TreeSpp': 'Fd'},
        {'PlotNumber': 'L2', 'TreeNUM': 2, 'DBH': 31, 'TreeSpp': 'Pl'},
    ],
}

target = os.path.join(here, 'long_texts_lo.xls')
with tempfile.TemporaryDirectory() as work:
    xlsx = os.path.join(work, 'long_texts_lo.xlsx')
    write_xlsx(xlsx, rows)
    libreoffice_save(xlsx, target, 'xls')

# Another reader reads the notes back whole.
read = xlrd.open_workbook(target).sheet_by_name('tblPlotData')
heading = read.row_values(0)
for r in (1, 2):
    number = read.cell_value(r, heading.index('PlotNumber'))
    assert read.cell_value(r, heading.index('SiteNotes')) == notes[number], number

# The shared texts run over more than two CONTINUE records after the SST.
stream = compdoc.CompDoc(open(target, 'rb').read()).get_named_stream('Workbook')
at, after_sst, continues = 0, False, 0
while at + 4 <= len(stream):
    kind, length = struct.unpack('<HH', stream[at:at + 4])
    if kind == 0x00FC:
        after_sst = True
    elif after_sst and kind == 0x003C:
        continues += 1
    elif after_sst:
        break
    at += 4 + length
assert continues > 8, continues
print('long_texts_lo.xls: the shared texts run over %d CONTINUE records' % continues)
