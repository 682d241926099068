#!/usr/bin/python3
# Writes switching_continue.xls, an .xls workbook of one sheet whose long
# text changes its width from one record to the next, as Excel writes one:
# the text's own flags say two bytes a character, and each CONTINUE record
# it runs into starts with a flags byte of its own, saying one byte a
# character (its characters all below 256) or two. The next text starts at
# the top of a CONTINUE record, where no flags byte comes first. No writer
# at hand (xlwt, LibreOffice) changes the width within a text, so the
# records are written here as the file format describes them, in a compound
# file of one stream; xlrd then reads the texts back as they were meant.
# Run by hand (python3-xlrd); the file it writes is committed beside it. The
# tests make the texts again from the pieces below.
import os
import struct

import xlrd

here = os.path.dirname(os.path.abspath(__file__))

# The long text in three pieces, one a record: two bytes, one byte, two.
pieces = [('\u03a9mega ' * 700)[:4100], ('caf\u00e9 ridge ' * 700)[:8000], ('\u0142\u0105ka ' * 500)[:2000]]
texts = ['Plots', ''.join(pieces), 'after']


def record(kind, data):
    return struct.pack('<HH', kind, len(data)) + data


def wide(text):
    return text.encode('utf-16-le')


def narrow(text):
    return text.encode('latin-1')


# The shared texts: "Plots", then the long text's header and first piece,
# then a CONTINUE a piece, the last one ending where the long text ends, so
# that "after" starts the next CONTINUE with its header.
sst = struct.pack('<II', 3, 3)
sst += struct.pack('<HB', len(texts[0]), 0) + narrow(texts[0])
sst += struct.pack('<HB', len(texts[1]), 1) + wide(pieces[0])
shared = record(0x00FC, sst)
shared += record(0x003C, b'\x00' + narrow(pieces[1]))
shared += record(0x003C, b'\x01' + wide(pieces[2]))
shared += record(0x003C, struct.pack('<HB', len(texts[2]), 0) + narrow(texts[2]))
assert all(len(r) <= 8224 + 4 for r in [sst])

bof = lambda kind: record(0x0809, struct.pack('<HHHHII', 0x0600, kind, 0x0DBB, 0x07CC, 0, 0x0206))
eof = record(0x000A, b'')
name = 'Sheet1'
sheet = bof(0x0010)
sheet += record(0x0200, struct.pack('<IIHHH', 0, 5, 0, 1, 0))
for row in range(3):
    sheet += record(0x00FD, struct.pack('<HHHI', row, 0, 0, row))
sheet += record(0x0204, struct.pack('<HHHHB', 3, 0, 0, 5, 0) + narrow('label'))
sheet += record(0x0203, struct.pack('<HHHd', 4, 0, 0, 1250.5))
sheet += eof


def globals_part(sheet_at):
    part = bof(0x0005)
    part += record(0x0042, struct.pack('<H', 1200))
    part += record(0x0085, struct.pack('<IBBBB', sheet_at, 0, 0, len(name), 0) + narrow(name))
    return part + shared + eof


stream = globals_part(0)
stream = globals_part(len(stream)) + sheet

# The compound file: the stream's sectors, one directory sector, the FAT.
SECTOR = 512
END, FREE, FATSECT, NOSTREAM = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, 0xFFFFFFFF
stream_sectors = (len(stream) + SECTOR - 1) // SECTOR
fat_sectors = 1
while (stream_sectors + 1 + fat_sectors) > fat_sectors * (SECTOR // 4):
    fat_sectors += 1
directory_at = stream_sectors
fat = [i + 1 for i in range(stream_sectors - 1)] + [END, END] + [FATSECT] * fat_sectors
fat += [FREE] * (fat_sectors * (SECTOR // 4) - len(fat))


def entry(entry_name, kind, child, start, size):
    encoded = entry_name.encode('utf-16-le') + b'\x00\x00' if entry_name else b''
    return (encoded.ljust(64, b'\x00') + struct.pack('<HBB', len(encoded), kind, 1) +
            struct.pack('<III', NOSTREAM, NOSTREAM, child) + b'\x00' * 16 + b'\x00' * 4 + b'\x00' * 16 +
            struct.pack('<IIHH', start, size, 0, 0))


directory = entry('Root Entry', 5, 1, END, 0) + entry('Workbook', 2, NOSTREAM, 0, len(stream))
directory += entry('', 0, NOSTREAM, 0, 0) * 2
for e in range(2, 4):
    # Unused entries: no colour, no siblings.
    at = e * 128
    directory = directory[:at + 67] + b'\x00' + directory[at + 68:]
header = (b'\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1' + b'\x00' * 16 + struct.pack('<HHHHH', 0x3E, 3, 0xFFFE, 9, 6) +
          b'\x00' * 6 + struct.pack('<IIIIIIIII', 0, fat_sectors, directory_at, 0, 4096, END, 0, END, 0))
header += b''.join(struct.pack('<I', directory_at + 1 + i) for i in range(fat_sectors))
header += struct.pack('<I', FREE) * (109 - fat_sectors)
assert len(header) == 512 and len(directory) == 512
body = stream.ljust(stream_sectors * SECTOR, b'\x00') + directory
body += b''.join(struct.pack('<I', f) for f in fat)
target = os.path.join(here, 'switching_continue.xls')
with open(target, 'wb') as out:
    out.write(header + body)

# Another reader reads the texts as they were meant.
read = xlrd.open_workbook(target).sheet_by_index(0)
assert [read.cell_value(r, 0) for r in range(5)] == texts + ['label', 1250.5]
print('switching_continue.xls: a text of %d characters over 3 records, read back by xlrd' % len(texts[1]))
