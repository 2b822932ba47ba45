#!/usr/bin/python3
"""Prints a workbook as JSON, read by readers independent of the program: python3-xlrd
(formatting_info=True) for .xls, python3-openpyxl for .xlsx.

    dump_workbook.py FILE [--sample EDGE EVERY]

{"sheets": [{"name": ..., "rows": [[cell, ...], ...], "widths": {"0": w, ...}, "setup": {...}}, ...],
 "styles": [{"format": "0.00", "colour": "C06000" or null, "bold": false}, ...]}

A cell is null when the reader has none, else [kind, value, style]: kind "s" (text), "n"
(number) or "b" (blank), style an index into "styles". Widths are .xls COLINFO widths (1/256 of
a character) or .xlsx column widths (characters). Trailing empty cells of a row are dropped.
"setup" tells how the sheet prints and opens, rows and columns from 0: "frozen" [rows, columns],
"titles" [first row, last row] of the print titles or null, "filter" [first row, last row,
first column, last column] of the autofilter or null; for .xlsx also "landscape", "paper" (9 is
A4), "fitToPage", "fitWidth", "fitHeight" (0: as many as needed) and "gridlines" (printed).
xlrd does not read an .xls page setup: those are left out for .xls.
With --sample only the first and last EDGE rows of each sheet and every EVERY-th row are
given; the others are empty lists (so a sheet's row count stays), and .xlsx widths are left out.
"""
import json
import sys


def style_index(styles, table, number_format, colour, bold):
    key = (number_format, colour, bold)
    index = table.get(key)
    if index is None:
        index = table[key] = len(styles)
        styles.append({"format": number_format, "colour": colour, "bold": bold})
    return index


def sampled(sample, r, rows):
    if sample is None:
        return True
    edge, every = sample
    return r < edge or r >= rows - edge or r % every == 0


def trim(row):
    while row and row[-1] is None:
        row.pop()
    return row


def dump_xls(path, sample):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    styles, table = [], {}
    by_xf = {}
    kinds = {xlrd.XL_CELL_TEXT: "s", xlrd.XL_CELL_NUMBER: "n", xlrd.XL_CELL_BLANK: "b"}
    sheets = []
    for sheet in book.sheets():
        rows = []
        for r in range(sheet.nrows):
            row = []
            if not sampled(sample, r, sheet.nrows):
                rows.append(row)
                continue
            for c in range(sheet.row_len(r)):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    row.append(None)
                    continue
                style = by_xf.get(cell.xf_index)
                if style is None:
                    xf = book.xf_list[cell.xf_index]
                    font = book.font_list[xf.font_index]
                    rgb = book.colour_map.get(font.colour_index)
                    style = by_xf[cell.xf_index] = style_index(
                        styles, table, book.format_map[xf.format_key].format_str,
                        None if rgb is None else "%02X%02X%02X" % rgb, bool(font.bold))
                kind = kinds.get(cell.ctype, "?")
                value = cell.value if kind in ("s", "n") else None
                row.append([kind, value, style])
            rows.append(trim(row))
        widths = {str(c): info.width for c, info in sheet.colinfo_map.items()}
        setup = {"frozen": [sheet.horz_split_pos, sheet.vert_split_pos]
                 if sheet.panes_are_frozen else [0, 0], "titles": None, "filter": None}
        for name in book.name_obj_list:
            if not name.builtin or name.scope != len(sheets) or not name.result:
                continue
            _, _, rlo, rhi, clo, chi = name.result.value[0].coords
            if name.name == "Print_Titles":
                setup["titles"] = [rlo, rhi - 1]
            elif name.name == "_FilterDatabase":
                setup["filter"] = [rlo, rhi - 1, clo, chi - 1]
        sheets.append({"name": sheet.name, "rows": rows, "widths": widths, "setup": setup})
    return {"sheets": sheets, "styles": styles}


def xlsx_setup(sheet):
    from openpyxl.utils.cell import coordinate_from_string, column_index_from_string, \
        range_boundaries
    setup = {"frozen": [0, 0], "titles": None, "filter": None}
    if sheet.freeze_panes:
        letter, row = coordinate_from_string(sheet.freeze_panes)
        setup["frozen"] = [row - 1, column_index_from_string(letter) - 1]
    if sheet.print_title_rows:
        first, last = sheet.print_title_rows.replace("$", "").split(":")
        setup["titles"] = [int(first) - 1, int(last) - 1]
    if sheet.auto_filter.ref:
        clo, rlo, chi, rhi = range_boundaries(sheet.auto_filter.ref)
        setup["filter"] = [rlo - 1, rhi - 1, clo - 1, chi - 1]
    page = sheet.page_setup
    setup["landscape"] = page.orientation == "landscape"
    setup["paper"] = int(page.paperSize) if page.paperSize is not None else None
    setup["fitToPage"] = bool(sheet.sheet_properties.pageSetUpPr is not None and
                              sheet.sheet_properties.pageSetUpPr.fitToPage)
    # The attributes' defaults: one page each way.
    setup["fitWidth"] = 1 if page.fitToWidth is None else int(page.fitToWidth)
    setup["fitHeight"] = 1 if page.fitToHeight is None else int(page.fitToHeight)
    setup["gridlines"] = bool(sheet.print_options.gridLines)
    return setup


def dump_xlsx(path, sample):
    import openpyxl
    from openpyxl.utils import column_index_from_string
    book = openpyxl.load_workbook(path, read_only=sample is not None)
    styles, table = [], {}
    by_style = {}
    sheets = []
    for sheet in book.worksheets:
        rows = []
        count = sheet.max_row or 0
        for r, cells in enumerate(sheet.iter_rows()):
            row = []
            if not sampled(sample, r, count):
                rows.append(row)
                continue
            for cell in cells:
                if getattr(cell, "value", None) is None and not getattr(cell, "has_style", False):
                    row.append(None)
                    continue
                key = cell._style_id if sample is not None else cell.style_id
                style = by_style.get(key)
                if style is None:
                    colour = cell.font.color
                    rgb = colour.rgb if colour is not None and colour.type == "rgb" else None
                    style = by_style[key] = style_index(
                        styles, table, cell.number_format,
                        rgb[-6:] if isinstance(rgb, str) else None, bool(cell.font.bold))
                if cell.value is None:
                    kind, value = "b", None
                elif isinstance(cell.value, str):
                    kind, value = "s", cell.value
                else:
                    kind, value = "n", float(cell.value)
                row.append([kind, value, style])
            rows.append(trim(row))
        while rows and not rows[-1]:
            rows.pop()
        widths = {}
        dimensions = {} if sample is not None else sheet.column_dimensions
        for letter, dimension in dimensions.items():
            if dimension.width:
                first = column_index_from_string(letter) - 1
                last = (dimension.max or first + 1) - 1
                for c in range(first, max(first, last) + 1):
                    widths[str(c)] = dimension.width
        sheets.append({"name": sheet.title, "rows": rows, "widths": widths,
                       "setup": xlsx_setup(sheet) if sample is None else None})
    return {"sheets": sheets, "styles": styles}


def main():
    path = sys.argv[1]
    sample = None
    if len(sys.argv) > 4 and sys.argv[2] == "--sample":
        sample = (int(sys.argv[3]), int(sys.argv[4]))
    dump = dump_xlsx(path, sample) if path.lower().endswith(".xlsx") else dump_xls(path, sample)
    json.dump(dump, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
