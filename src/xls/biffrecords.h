#pragma once

#include <cstdint>

// The BIFF8 records of an .xls workbook stream that this module writes or reads. A record is a
// 2-byte id, a 2-byte length and at most 8 224 bytes of data, all little-endian.
namespace Biff {

constexpr int MaxRecordData = 8224;
constexpr int MaxSheetRows = 65536;
constexpr int MaxSheetColumns = 256;
constexpr int MaxSheetNameLength = 31;
constexpr int MaxStringLength = 32767;

enum Record : std::uint16_t {
    Eof = 0x000A,
    Password = 0x0013,
    WindowProtect = 0x0019,
    Protect = 0x0012,
    DateMode = 0x0022,
    FilePass = 0x002F,
    Font = 0x0031,
    Continue = 0x003C,
    Window1 = 0x003D,
    ExternSheet = 0x0017,
    Name = 0x0018,
    PrintHeaders = 0x002A,
    PrintGridlines = 0x002B,
    Pane = 0x0041,
    WsBool = 0x0081,
    GridSet = 0x0082,
    AutoFilterInfo = 0x009D,
    Setup = 0x00A1,
    SupBook = 0x01AE,
    Backup = 0x0040,
    Codepage = 0x0042,
    ColInfo = 0x007D,
    BoundSheet = 0x0085,
    HideObj = 0x008D,
    Palette = 0x0092,
    MulRk = 0x00BD,
    Xf = 0x00E0,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    ExtSst = 0x00FF,
    Precision = 0x000E,
    BookBool = 0x00DA,
    DefaultRowHeight = 0x0225,
    Dimensions = 0x0200,
    Blank = 0x0201,
    Number = 0x0203,
    Label = 0x0204,
    Window2 = 0x023E,
    Rk = 0x027E,
    Style = 0x0293,
    Format = 0x041E,
    Bof = 0x0809,
};

// BOF: the version of BIFF8 and the kinds of substream.
constexpr std::uint16_t Biff8Version = 0x0600;
constexpr std::uint16_t GlobalsSubstream = 0x0005;
constexpr std::uint16_t WorksheetSubstream = 0x0010;

// BOUNDSHEET: the kind of sheet that holds cells.
constexpr std::uint8_t WorksheetKind = 0x00;

// CODEPAGE: the strings of the workbook are Unicode.
constexpr std::uint16_t UnicodeCodepage = 0x04B0;

// The first number format a workbook may define; below are the built-in ones.
constexpr std::uint16_t FirstCustomFormat = 164;
constexpr std::uint16_t GeneralFormat = 0;
constexpr std::uint16_t IntegerFormat = 1;            // "0"
constexpr std::uint16_t TwoDecimalsFormat = 2;        // "0.00"
constexpr std::uint16_t GroupedIntegerFormat = 3;     // "#,##0"
constexpr std::uint16_t GroupedTwoDecimalsFormat = 4; // "#,##0.00"

// NAME: the built-in names a workbook defines per sheet, as their one-character codes.
constexpr std::uint8_t PrintTitlesName = 0x07;
constexpr std::uint8_t FilterDatabaseName = 0x0D;
constexpr std::uint16_t BuiltInNameFlag = 0x0020;
constexpr std::uint16_t HiddenNameFlag = 0x0001;
// A formula token: a rectangle of cells on another sheet (EXTERNSHEET entry, rows, columns).
constexpr std::uint8_t Area3dToken = 0x3B;

// SETUP: the paper size code of A4, and the option bit of a portrait page.
constexpr std::uint16_t A4Paper = 9;
constexpr std::uint16_t PortraitSetup = 0x0002;
// WSBOOL: automatic page breaks shown, outline summaries below and right, outline symbols
// shown; fit to pages adds FitToPageOption.
constexpr std::uint16_t DefaultWsBool = 0x04C1;
constexpr std::uint16_t FitToPageOption = 0x0100;

// Colours: the automatic font colour, and the palette slots 8..63 a PALETTE record redefines.
constexpr std::uint16_t AutomaticColour = 0x7FFF;
constexpr int FirstPaletteIndex = 8;
constexpr int PaletteSize = 56;

// String flags: characters held as UTF-16LE (else as Latin-1 bytes), rich-text runs follow,
// an extended (phonetic) block follows.
constexpr std::uint8_t WideCharacters = 0x01;
constexpr std::uint8_t ExtendedBlock = 0x04;
constexpr std::uint8_t RichText = 0x08;

} // namespace Biff
