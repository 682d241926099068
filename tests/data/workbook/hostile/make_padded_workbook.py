#!/usr/bin/python3
# Writes an .xlsx padded far past anything a project workbook holds, for the
# tests of the reader's fixed budget. The tests run it into a temporary
# folder (the files are large once unpacked; none is committed). Python's
# zipfile alone; the zip itself stays small, as the padding packs well.
#
#   make_padded_workbook.py OUT shared-strings
#       one heading row; the shared-strings part padded with repeated
#       <si><t>...</t></si> to 1 GB; each MB holds a text of letters that do
#       not pack well, so that the zip is over 10 MB and the part unpacks to
#       less than 100 times the file's size
#   make_padded_workbook.py OUT shared-strings-said-small
#       the same, its zip directory saying the part unpacks to 60 MB
#   make_padded_workbook.py OUT one-long-text
#       one sheet whose heading cell holds a single text of 24 MB, of letters
#       that do not pack well (so that the file's own size allows the part)
#   make_padded_workbook.py OUT one-long-row
#       one sheet whose heading row holds 1,100 cells of 32,767 letters each:
#       70 MB of text in one row
#   make_padded_workbook.py OUT long-sheet WORKBOOK
#       the project workbook WORKBOOK (as the program wrote it) with its plot
#       sheet padded after the heading row with 1.5 GB of blanks, a short
#       comment after each MB of them
import base64
import random
import struct
import sys
import zipfile

MB = 1024 * 1024

CONTENT_TYPES = (b'<?xml version="1.0" encoding="UTF-8"?>'
                 b'<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                 b'<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                 b'<Default Extension="xml" ContentType="application/xml"/></Types>')
ROOT_RELS = (b'<?xml version="1.0" encoding="UTF-8"?>'
             b'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
             b'<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
             b'officeDocument" Target="xl/workbook.xml"/></Relationships>')
WORKBOOK = (b'<?xml version="1.0" encoding="UTF-8"?>'
            b'<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
            b'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
            b'<sheets><sheet name="tblPlotData" sheetId="1" r:id="rId1"/></sheets></workbook>')
WORKBOOK_RELS = (b'<?xml version="1.0" encoding="UTF-8"?>'
                 b'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                 b'<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
                 b'worksheet" Target="worksheets/sheet1.xml"/>'
                 b'<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
                 b'sharedStrings" Target="sharedStrings.xml"/></Relationships>')
SHEET_HEAD = (b'<?xml version="1.0" encoding="UTF-8"?>'
              b'<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>')
SHEET_TAIL = b'</sheetData></worksheet>'


def write_padded(z, name, head, piece, size, tail):
    # The part streamed in: `head`, then blocks of a MB to `size` bytes, each
    # a text of 16 KB of letters and `piece` repeated, then `tail`.
    letters = b'<si><t>' + base64.b64encode(random.Random(1).randbytes(12 * 1024)) + b'</t></si>'
    block = letters + piece * ((MB - len(letters)) // len(piece))
    with z.open(name, 'w') as part:
        part.write(head)
        written = 0
        while written < size:
            part.write(block)
            written += len(block)
        part.write(tail)


def say_small(path, name, size):
    # The zip directory's entry for `name` made to say it unpacks to `size`.
    with open(path, 'r+b') as f:
        data = f.read()
        at = data.rfind(b'PK\x01\x02')
        while at >= 0:
            length = struct.unpack_from('<H', data, at + 28)[0]
            if data[at + 46:at + 46 + length] == name.encode():
                f.seek(at + 24)
                f.write(struct.pack('<I', size))
                return
            at = data.rfind(b'PK\x01\x02', 0, at)
    raise SystemExit('no entry ' + name)


def write_long_sheet(z, source):
    # Every part of `source` as it is, the plot sheet (sheet1) with the
    # blanks after its heading row.
    blanks = b' ' * (MB - 7) + b'<!---->'
    with zipfile.ZipFile(source) as given:
        for info in given.infolist():
            data = given.read(info)
            if info.filename != 'xl/worksheets/sheet1.xml':
                z.writestr(info.filename, data)
                continue
            cut = data.index(b'</row>') + len(b'</row>')
            with z.open(info.filename, 'w', force_zip64=True) as part:
                part.write(data[:cut])
                for _ in range(1536):
                    part.write(blanks)
                part.write(data[cut:])


def main():
    out, kind = sys.argv[1], sys.argv[2]
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED, compresslevel=1) as z:
        if kind == 'long-sheet':
            write_long_sheet(z, sys.argv[3])
            return
        z.writestr('[Content_Types].xml', CONTENT_TYPES)
        z.writestr('_rels/.rels', ROOT_RELS)
        z.writestr('xl/workbook.xml', WORKBOOK)
        z.writestr('xl/_rels/workbook.xml.rels', WORKBOOK_RELS)
        if kind == 'one-long-text':
            letters = base64.b64encode(random.Random(1).randbytes(24 * MB * 3 // 4))
            z.writestr('xl/worksheets/sheet1.xml', SHEET_HEAD + b'<row r="1"><c r="A1" t="inlineStr"><is><t>' + letters +
                       b'</t></is></c></row>' + SHEET_TAIL)
            return
        if kind == 'one-long-row':
            cell = b'x' * 32767
            z.writestr('xl/worksheets/sheet1.xml', SHEET_HEAD + b'<row r="1">' +
                       b''.join(b'<c t="inlineStr"><is><t>' + cell + b'</t></is></c>' for _ in range(1100)) +
                       b'</row>' + SHEET_TAIL)
            return
        z.writestr('xl/worksheets/sheet1.xml',
                   SHEET_HEAD + b'<row r="1"><c r="A1" t="s"><v>0</v></c></row>' + SHEET_TAIL)
        write_padded(z, 'xl/sharedStrings.xml',
                     b'<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/'
                     b'spreadsheetml/2006/main"><si><t>ProjectName</t></si>',
                     b'<si><t>padding padding padding</t></si>', 1024 * MB, b'</sst>')
    if kind == 'shared-strings-said-small':
        say_small(out, 'xl/sharedStrings.xml', 60 * MB)
    elif kind != 'shared-strings':
        raise SystemExit('unknown kind ' + kind)


main()
