// veredo-cli dump: the Segments of a BidFile, or one Segment read as a table.

#include "commands.h"

#include "appstate.h"
#include "argumentreader.h"
#include "bidcontainerreader.h"
#include "dbftable.h"
#include "decryptor.h"
#include "programfolder.h"
#include "progress.h"
#include "settingsfile.h"

#include <QFile>

namespace {

// Returns the text unchanged unless it holds a comma, double quote, CR or LF. In that case every
// quote is doubled and the whole is wrapped in quotes, so a"b,c becomes "a""b,c".
QString csvField(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Fields are separated by commas and each line ends with CRLF on every platform. An empty list
// still writes a bare CRLF.
void writeCsvLine(QTextStream& out, const QStringList& fields) {
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out << u',';
        out << csvField(fields[i]);
    }
    out << QStringLiteral("\r\n");
}

// Flushes so the message reaches stderr before the process exits with ExitFailure.
int fail(const QString& message) {
    standardError() << QStringLiteral("veredo-cli dump: ") << message << u'\n' << Qt::flush;
    return ExitFailure;
}

// The settings beside the executable are loaded only for the labour/material/machine flag, which
// isSelected uses to mark the segments an import would read. The load result is not checked.
// Declared and read lengths are both printed, so a segment cut short shows up as a mismatch.
int listSegments(QFile& file) {
    const ProgramFolder folder = ProgramFolder::ofExecutable();
    Settings settings;
    SettingsFile::load(folder.settingsFile(), settings);
    QTextStream& out = standardOutput();
    BidContainerReader reader(file);
    ContainerEntry entry;
    out << QStringLiteral("段号\t声明长度\t读到长度\t加密\t导入\n");
    // Segments are printed in the order the reader yields them. The listing succeeds even when the
    // file yields none.
    while (reader.next(entry)) {
        out << entry.number << u'\t' << entry.declaredLength << u'\t' << entry.bytes.size() << u'\t'
            << (entry.enciphered() ? QStringLiteral("加密") : QStringLiteral("明文")) << u'\t'
            << (BidContainerReader::isSelected(entry.number, settings.analyseLabourMaterialMachine)
                    ? QStringLiteral("读取")
                    : QStringLiteral("-"))
            << u'\n';
    }
    out << Qt::flush;
    return ExitSuccess;
}

int dumpSegment(QFile& file, int number) {
    // Memo segments are refused before the file is scanned. The message names segment number − 1
    // as the list they belong to, so asking for 5 points at 4.
    if (BidContainerReader::isMemoSegment(number))
        return fail(QStringLiteral("第 %1 段是第 %2 段清单的备注数据，不是数据表，不能按表输出。")
                        .arg(number)
                        .arg(number - 1));
    BidContainerReader reader(file);
    ContainerEntry entry;
    bool found = false;
    // The scan stops at the first entry with the wanted number. If a number repeats, the first
    // occurrence is the one dumped, and entry keeps its bytes.
    while (!found && reader.next(entry))
        found = entry.number == number;
    if (!found)
        return fail(QStringLiteral("文件 %1 中没有第 %2 段。").arg(file.fileName()).arg(number));
    // Enciphered bytes are replaced in place by the plain table. The decryptor is loaded from a
    // library in the program's data folder, and its problem text becomes the error.
    if (entry.enciphered()) {
        Decryptor decryptor(
            ProgramFolder::ofExecutable().dataFile(QStringLiteral("libdevoduv.so")));
        if (!decryptor.decipher(entry.bytes))
            return fail(decryptor.problem());
    }
    DbfTable table;
    // Progress stays silent because stdout carries the CSV and must hold nothing else.
    SilentProgress progress;
    ReadDbfTable(entry.bytes, table, progress);
    QTextStream& out = standardOutput();
    writeCsvLine(out, table.fieldNames);
    const qsizetype fieldCount = table.fieldNames.size();
    // cellTexts takes a flat cell offset and a count. With 3 fields, record 2 covers cells 6 to 8.
    // A table without fields writes only the empty header line.
    for (qint64 j = 0; fieldCount > 0 && j < table.recordCount; ++j)
        writeCsvLine(out, table.cellTexts(j * fieldCount, fieldCount));
    out << Qt::flush;
    return ExitSuccess;
}

} // namespace

int runDumpCommand(const QStringList& commandArguments) {
    const CommandText dump{
        QStringLiteral("dump"), QStringLiteral("veredo-cli dump BIDFILE [SEGMENT]"),
        QStringLiteral("用法：veredo-cli dump BIDFILE [SEGMENT]\n"
                       "  不加 SEGMENT 时列出投标文件的各数据段：先是一行列名，然后每段一行：\n"
                       "  段号、声明的长度、读到的长度、加密或明文、读取（导入时读取）或 -。\n"
                       "  加 SEGMENT（从 1 开始的段号）时把该段的表输出为 CSV。\n"
                       "\n"
                       "  -h, --help        显示本说明\n"
                       "  --                其后的参数都是 BIDFILE 和 SEGMENT\n"
                       "\n"
                       "退出码：0 成功，1 文件出错，2 用法错误。\n")};
    // No options take values here, so the reader only recognises help, -- and positionals.
    ArgumentReader reader({});
    if (!reader.read(commandArguments))
        return UsageError(dump, reader.error());
    if (reader.helpRequested())
        return PrintHelp(dump);
    const QStringList& arguments = reader.positional();
    if (arguments.isEmpty())
        return UsageError(dump, QStringLiteral("缺少投标文件"));
    if (arguments.size() > 2)
        return UsageError(dump, QStringLiteral("参数太多：") + arguments.mid(2).join(u' '));
    // Zero means list the segments. It cannot clash with a real segment because numbers start at
    // 1.
    int number = 0;
    if (arguments.size() == 2) {
        bool ok = false;
        number = arguments[1].toInt(&ok);
        // toInt rejects text such as 2a. The bound rejects 0 and negative numbers.
        if (!ok || number < 1)
            return UsageError(dump, QStringLiteral("段号必须是从 1 开始的整数：") + arguments[1]);
    }
    // The file is opened once here, and both branches read from this handle.
    QFile file(arguments[0]);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("打开文件失败：") + arguments[0]);
    return number == 0 ? listSegments(file) : dumpSegment(file, number);
}
