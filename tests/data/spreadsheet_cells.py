"""Prints the cells of a spreadsheet saved as flat OpenDocument (.fods), as
LibreOffice read them: one line per row, its cells separated by TABs, each
cell as its value type and value ("date:2008-05-12T15:40:18",
"float:1234", "string:", an empty cell as ":").

usage: spreadsheet_cells.py FILE.fods
"""
import sys
import xml.etree.ElementTree as ET

OFFICE = "urn:oasis:names:tc:opendocument:xmlns:office:1.0"
TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0"


def cell_text(cell):
    kind = cell.get(f"{{{OFFICE}}}value-type") or ""
    value = cell.get(f"{{{OFFICE}}}date-value") or cell.get(f"{{{OFFICE}}}value") or ""
    return f"{kind}:{value}"


def main():
    tree = ET.parse(sys.argv[1])
    for row in tree.iter(f"{{{TABLE}}}table-row"):
        cells = []
        for cell in row.findall(f"{{{TABLE}}}table-cell"):
            repeat = int(cell.get(f"{{{TABLE}}}number-columns-repeated", "1"))
            cells.extend([cell_text(cell)] * min(repeat, 8))
        print("\t".join(cells))


main()
