// veredo-cli: the check run, the reports and file inspection for batch use, over the same
// core as the GUI.

#include "commands.h"

#include "programversion.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

namespace {

// Printed on stderr when no command is given or the command is unknown, and on stdout when help is
// asked for.
const QString Usage = QStringLiteral(
    "用法：\n"
    "  veredo-cli check [--labour | --no-labour] [--tolerance T] [--out FILE.mdb [--force]]\n"
    "                   [--json] PATH...\n"
    "      把投标文件（文件夹中先 *.bsj 后 *.bsl，或单个文件）导入新的检查数据库，进行检查，\n"
    "      输出检查结果汇总（--json：以 JSON 输出）。已有的 --out 文件只有是检查数据库时\n"
    "      才覆盖，或加 --force。\n"
    "  veredo-cli report DB.mdb [--tolerance T] [--tabs DIR] [--xls FILE] [--save FILE.mdb]\n"
    "                   [--pdf FILE] [--odt FILE] [--reviewer NAME]\n"
    "      把检查数据库读入各报表页（综合单价按单价允许偏差筛选，各组着色），列出各页，\n"
    "      或写成 CSV 文件、工作簿、报表数据库、清标报告（PDF、ODT）。\n"
    "  veredo-cli verdicts DB.mdb [--csv FILE | --import FILE]\n"
    "      列出每条检查结果的审查结论（CSV），或从 CSV 文件读入审查结论。\n"
    "  veredo-cli dump BIDFILE [SEGMENT]\n"
    "      列出投标文件的各数据段，或把一个数据段的表输出为 CSV。\n"
    "  veredo-cli -h | --help      显示本说明\n"
    "  veredo-cli --version        显示版本\n"
    "\n"
    "每个命令加 --help 显示该命令的详细说明，如 veredo-cli check --help。\n"
    "退出码：0 成功，1 文件或数据库出错，2 用法错误。\n");

} // namespace

// Function-local statics give one stream per process, created on first use. The streams buffer, so
// callers end their output with Qt::flush.
QTextStream& standardOutput() {
    static QTextStream out(stdout);
    return out;
}

QTextStream& standardError() {
    static QTextStream err(stderr);
    return err;
}

int main(int argc, char* argv[]) {
    // The review report lays out text and paints charts: it needs the GUI application, on the
    // offscreen platform unless another is asked for. Every other command runs without it.
    std::unique_ptr<QCoreApplication> application;
    // The raw arguments are read before any application exists, because they decide which
    // application class to create.
    QStringList raw;
    for (int i = 1; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    // Only report with --pdf or --odt gets the GUI application. The offscreen platform is set only
    // when QT_QPA_PLATFORM is empty, so a platform the user chose is kept. It has to be in place
    // before QGuiApplication is constructed.
    if (!raw.isEmpty() && raw.first() == u"report" && ReportCommandNeedsGui(raw.mid(1))) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication& app = *application;
    // Drops the program name. The first remaining argument is the command, and the rest go to it
    // untouched.
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty()) {
        standardError() << Usage << Qt::flush;
        return ExitUsage;
    }
    const QString command = arguments.takeFirst();
    // The bare word help is accepted as well as the two option spellings.
    if (command == u"--help" || command == u"-h" || command == u"help") {
        standardOutput() << Usage << Qt::flush;
        return ExitSuccess;
    }
    if (command == u"--version") {
        standardOutput() << QStringLiteral("veredo-cli ") << ProgramVersion::Number << u'\n'
                         << Qt::flush;
        return ExitSuccess;
    }
    if (command == u"check")
        return runCheckCommand(arguments);
    if (command == u"report")
        return runReportCommand(arguments);
    if (command == u"dump")
        return runDumpCommand(arguments);
    if (command == u"verdicts")
        return runVerdictsCommand(arguments);
    // A leading dash decides the wording: --foo is reported as an unknown option, list as an
    // unknown command. Both exit with the usage code.
    const QString problem =
        command.startsWith(u'-') ? QStringLiteral("未知的选项：") : QStringLiteral("未知的命令：");
    standardError() << QStringLiteral("veredo-cli: ") << problem << command
                    << QStringLiteral("\n\n") << Usage << Qt::flush;
    return ExitUsage;
}
