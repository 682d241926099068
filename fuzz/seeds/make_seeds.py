#!/usr/bin/env python3
"""Writes the small seed workbook of the .xlsx fuzz target: two sheets with
shared strings, inline strings, numbers, a date, a formula's cached value,
a boolean and an error, the parts a reader meets in files from elsewhere;
and one small file of each fixed-column text kind (result, env2, env4, veg).
Run from this folder: ./make_seeds.py."""
import zipfile

parts = {
    "[Content_Types].xml": """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>
<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>
</Types>""",
    "_rels/.rels": """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>""",
    "xl/workbook.xml": """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Plots" sheetId="1" r:id="rId1"/><sheet name="Trees &amp; more" sheetId="2" r:id="rId2"/></sheets>
</workbook>""",
    "xl/_rels/workbook.xml.rels": """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/>
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>
<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
</Relationships>""",
    "xl/sharedStrings.xml": """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="3" uniqueCount="3">
<si><t>PlotNumber</t></si><si><t>Date</t></si><si><r><t>Rich </t></r><r><rPr><b/></rPr><t xml:space="preserve">text </t></r></si>
</sst>""",
    "xl/styles.xml": """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="1"><numFmt numFmtId="164" formatCode="mm/dd/yyyy"/></numFmts>
<cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="164" applyNumberFormat="1"/><xf numFmtId="14" applyNumberFormat="1"/></cellXfs>
</styleSheet>""",
    "xl/worksheets/sheet1.xml": """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<dimension ref="A1:F3"/>
<sheetData>
<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c></row>
<row r="2"><c r="A2" t="inlineStr"><is><t>P1</t></is></c><c r="B2" s="1"><v>45123</v></c><c r="C2"><v>12.5</v></c><c r="D2" t="b"><v>1</v></c><c r="E2" t="e"><v>#DIV/0!</v></c><c r="F2"><f>C2*2</f><v>25</v></c></row>
<row r="3"><c r="A3" t="str"><v>P2</v></c><c r="B3" s="2"><v>45124.5</v></c><c r="C3"><v>-1E-3</v></c></row>
</sheetData>
</worksheet>""",
    "xl/worksheets/sheet2.xml": """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<sheetData>
<row><c><v>1</v></c><c t="s"><v>0</v></c></row>
<row r="5"><c r="XFD5"><v>2</v></c></row>
</sheetData>
</worksheet>""",
}

with zipfile.ZipFile("seed.xlsx", "w", zipfile.ZIP_DEFLATED) as z:
    for name, text in parts.items():
        z.writestr(name, text)


def put(line, first, text):
    """Puts text at the 1-based column first, padding with blanks."""
    line = line.ljust(first - 1 + len(text))
    return line[:first - 1] + text + line[first - 1 + len(text):]


# Result file: project 1-20, plot 21-35, tree key 36-45, species 46-49,
# age 50-55, height 56-63, the two site indexes 64-71 and 72-79.
tree = put(put(put(put("", 1, "Fuzz"), 21, "P1"), 36, "        12"), 46, "FD")
tree = put(put(put(put(tree, 50, "    45"), 56, "   23.50"), 64, "   21.30"), 72, "   20.10")
unreadable = put(tree, 36, "      x12 ")
with open("result.txt", "w") as f:
    f.write(" * a message from the calculation\n" + tree + "\n" + unreadable + "\n\n")
blank = "".ljust(80)
with open("env2.txt", "w") as f:
    f.write(put(put(put(blank, 1, "P1"), 8, "mw 1"), 77, "5.5") + "\n" + put(put(blank, 1, "P1"), 74, "7 8") + "\n")
cards = [put(put(put(put(blank, 1, "P1"), 13, "mw"), 32, "1234512"), 74, "G  S"),
         put(put(put(put(blank, 1, "P1"), 8, "ABCDEFGH"), 50, " 25"), 77, "45"),
         put(put(blank, 1, "P1"), 77, "B17"),
         put(put(blank, 1, "P1"), 35, "MAI")]
with open("env4.txt", "w", newline="") as f:
    f.write("\r\n".join(cards) + "\r\n")
with open("veg.txt", "w") as f:
    f.write("P1     1" + "ABIELAS  5ab" * 6 + "\n" + "P1     2" + "PSEUMEN  2 a" * 3 + "\n")
