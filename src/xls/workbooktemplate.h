#pragma once

#include "workbookcontent.h"

#include <QString>

#include <vector>

// What an exported workbook takes from its template: the worksheets in order, each with its
// name, the titles in its first row and its column widths.
struct TemplateSheet {
    struct Title {
        int column; // from 0
        QString text;
    };
    QString name;
    std::vector<Title> titles; // in column order
    std::vector<ColumnWidth> widths;
};

struct WorkbookTemplate {
    std::vector<TemplateSheet> sheets;
    QString error; // why the template could not be read, with its file name; empty when read

    bool valid() const { return error.isEmpty(); }
};

// Reads an .xls workbook (BIFF8, as this program and other spreadsheet programs write it) as a
// template. Worksheets only: chart and macro sheets are passed over. A number in the first row
// is taken as its text. A file that is missing, not an .xls workbook, password-protected or
// damaged comes back with the reason in `error`.
WorkbookTemplate ReadWorkbookTemplate(const QString& path);
