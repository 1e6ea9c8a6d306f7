# Writes transport.xlsx: the data of the transportation model and the named ranges its
# flows go to. Run: python3 make_transport.py
import zipfile

cells = {
    "A1": "WAREHOUSES", "B1": "CAPACITY",
    "A2": "WH1", "B2": 30, "A3": "WH2", "B3": 25,
    "D1": "CUSTOMERS", "E1": "DEMAND",
    "D2": "C1", "E2": 15, "D3": "C2", "E3": 20, "D4": "C3", "E4": 10,
    "G1": "COST",
    "G2": 4, "H2": 6, "I2": 9, "G3": 5, "I3": 8, "H3": 3,
}
names = {
    "WAREHOUSES": "Sheet1!$A$2:$A$3", "CAPACITY": "Sheet1!$B$2:$B$3",
    "CUSTOMERS": "Sheet1!$D$2:$D$4", "DEMAND": "Sheet1!$E$2:$E$4",
    "COST": "Sheet1!$G$2:$I$3", "VOLUME": "Sheet1!$G$6:$I$7",
    "ROUTELIST": "Sheet1!$K$2:$L$7", "SHORT": "Sheet1!$G$9:$H$9",
    "RUNSTATUS": "Sheet1!$N$2", "RUNOBJECTIVE": "Sheet1!$N$3",
}


def cell_key(ref):
    col = "".join(c for c in ref if c.isalpha())
    return int(ref[len(col):]), len(col), col


rows = {}
for ref in sorted(cells, key=cell_key):
    rows.setdefault(cell_key(ref)[0], []).append(ref)
sheet = []
for r in sorted(rows):
    xs = []
    for ref in rows[r]:
        v = cells[ref]
        if isinstance(v, str):
            xs.append(f'<c r="{ref}" t="inlineStr"><is><t>{v}</t></is></c>')
        else:
            xs.append(f'<c r="{ref}"><v>{v}</v></c>')
    sheet.append(f'<row r="{r}">{"".join(xs)}</row>')

main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
pkg = "http://schemas.openxmlformats.org/package/2006/relationships"
defined = "".join(f'<definedName name="{n}">{r}</definedName>' for n, r in names.items())
parts = {
    "[Content_Types].xml":
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
        '</Types>',
    "_rels/.rels":
        f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="{pkg}">'
        f'<Relationship Id="rId1" Type="{rel}/officeDocument" Target="xl/workbook.xml"/></Relationships>',
    "xl/workbook.xml":
        f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><workbook xmlns="{main}" xmlns:r="{rel}">'
        f'<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets>'
        f'<definedNames>{defined}</definedNames></workbook>',
    "xl/_rels/workbook.xml.rels":
        f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="{pkg}">'
        f'<Relationship Id="rId1" Type="{rel}/worksheet" Target="worksheets/sheet1.xml"/></Relationships>',
    "xl/worksheets/sheet1.xml":
        f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><worksheet xmlns="{main}">'
        f'<sheetData>{"".join(sheet)}</sheetData></worksheet>',
}
with zipfile.ZipFile("transport.xlsx", "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in parts.items():
        z.writestr(zipfile.ZipInfo(name, (2024, 1, 1, 0, 0, 0)), data, zipfile.ZIP_DEFLATED)
