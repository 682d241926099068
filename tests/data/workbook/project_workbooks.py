# What the scripts that make the workbooks of the tests share: the eleven
# sheets of a project workbook and their headings, read from the program's
# own list; an .xlsx of such sheets written by openpyxl; a file opened and
# saved again by LibreOffice.
import datetime
import os
import re
import shutil
import subprocess
import tempfile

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


def write_xlsx(path, rows, epoch=None):
    # The sheets headed by their columns, holding `rows` (by sheet, each row
    # a map of heading to value), dates shown mm/dd/yyyy.
    import openpyxl
    book = openpyxl.Workbook()
    if epoch:
        book.epoch = epoch
    book.remove(book.active)
    for name, columns in project_sheets():
        ws = book.create_sheet(name)
        ws.append(columns)
        for row in rows.get(name, []):
            ws.append([row.get(c) for c in columns])
            for c, column in enumerate(columns, start=1):
                if isinstance(row.get(column), datetime.date):
                    ws.cell(ws.max_row, c).number_format = 'mm/dd/yyyy'
    book.save(path)


def libreoffice_save(path, target, kind):
    # LibreOffice opens the file and saves it in its own way.
    with tempfile.TemporaryDirectory() as out, tempfile.TemporaryDirectory() as profile:
        subprocess.run(['soffice', '-env:UserInstallation=file://' + profile, '--headless', '--convert-to', kind,
                        '--outdir', out, path], check=True, stdout=subprocess.DEVNULL)
        produced = os.path.join(out, os.path.splitext(os.path.basename(path))[0] + '.' + kind.split(':')[0])
        shutil.move(produced, target)
