// veredo-cli check: the check run without windows. Finds the BidFiles, makes the
// CheckDatabase, imports every file, runs the checks and prints the result summary.

#include "commands.h"

#include "appstate.h"
#include "batchimport.h"
#include "connection.h"
#include "createcheckdatabase.h"
#include "decryptor.h"
#include "findfiles.h"
#include "importbidfile.h"
#include "numbertext.h"
#include "programfolder.h"
#include "recordset.h"
#include "runchecks.h"
#include "settingsfile.h"
#include "stderrprogress.h"
#include "stderrprompter.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

struct CheckOptions {
    std::optional<bool> labour;
    std::optional<float> tolerance;
    QString out;
    QStringList paths;
};

int usageError(const QString& message) {
    standardError() << QStringLiteral("veredo-cli check: ") << message
                    << QStringLiteral("\n用法：veredo-cli check [--labour | --no-labour] "
                                      "[--tolerance T] [--out FILE.mdb] PATH...\n")
                    << Qt::flush;
    return ExitUsage;
}

// Reads the arguments; returns an exit code when they are not usable.
std::optional<int> parse(const QStringList& arguments, CheckOptions& options) {
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (optionsEnded || !argument.startsWith(u'-') || argument == u"-") {
            options.paths << argument;
            continue;
        }
        if (argument == u"--") {
            optionsEnded = true;
            continue;
        }
        QString name = argument;
        std::optional<QString> value;
        if (const qsizetype equals = argument.indexOf(u'='); equals > 0) {
            name = argument.left(equals);
            value = argument.mid(equals + 1);
        }
        const auto takeValue = [&]() -> std::optional<QString> {
            if (value)
                return value;
            if (i + 1 < arguments.size())
                return arguments.at(++i);
            return std::nullopt;
        };
        if ((name == u"--labour" || name == u"--no-labour") && !value) {
            options.labour = name == u"--labour";
        } else if (name == u"--tolerance") {
            const std::optional<QString> text = takeValue();
            if (!text)
                return usageError(QStringLiteral("--tolerance 缺少数值"));
            const double tolerance = NumberText::parsePrefix(*text);
            if (!NumberText::isDecimalLiteral(*text) || tolerance < 0 || tolerance > 1e30)
                return usageError(QStringLiteral("单价允许偏差不是有效的非负数：") + *text);
            options.tolerance = static_cast<float>(tolerance);
        } else if (name == u"--out") {
            const std::optional<QString> text = takeValue();
            if (!text || text->isEmpty())
                return usageError(QStringLiteral("--out 缺少数据库文件名"));
            options.out = *text;
        } else {
            return usageError(QStringLiteral("未知的选项：") + argument);
        }
    }
    if (options.paths.isEmpty())
        return usageError(QStringLiteral("缺少要检查的文件或文件夹"));
    return std::nullopt;
}

bool isBidFileName(const QString& path) {
    return path.endsWith(QStringLiteral(".bsj"), Qt::CaseInsensitive) ||
           path.endsWith(QStringLiteral(".bsl"), Qt::CaseInsensitive);
}

// The BidFiles of every PATH in order: a folder's *.bsj then *.bsl, or the file itself.
std::optional<int> collect(const QStringList& paths, QStringList& files) {
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.exists())
            return usageError(path + QStringLiteral(" 文件或文件夹不存在或者为根目录"));
        if (info.isDir()) {
            const qsizetype before = files.size();
            if (FindFiles(path, QStringLiteral("*.bsj|*.bsl"), files) == before)
                return usageError(path +
                                  QStringLiteral("：选择的文件夹中没有Veredo标书或量单文件"));
        } else if (isBidFileName(path)) {
            files << path;
        } else {
            return usageError(path + QStringLiteral("：选择的既不是文件夹也不是Veredo文件"));
        }
    }
    return std::nullopt;
}

// A fresh copy of the empty CheckDatabase at the given path, replacing what is there.
bool copyTemplate(const ProgramFolder& folder, const QString& path, StderrPrompter& prompter) {
    // A journal left by an interrupted earlier run would be played back into the fresh copy
    // and damage it, so it goes with the old file.
    const QStringList files{path, path + QStringLiteral("-journal"), path + QStringLiteral("-wal"),
                            path + QStringLiteral("-shm")};
    for (const QString& file : files) {
        if (QFileInfo::exists(file) && !QFile::remove(file)) {
            prompter.tell(PromptIcon::Error, QStringLiteral("错误提示："),
                          QStringLiteral("无法替换已有的文件：") + file);
            return false;
        }
    }
    if (!QFile::copy(folder.dataFile(QStringLiteral("access01.dat")), path)) {
        prompter.tell(PromptIcon::Question, QStringLiteral("错误提示："),
                      QStringLiteral("建立数据库文件失败：") + path);
        return false;
    }
    // The template may be read-only in the program folder; the copy is written to.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    return true;
}

} // namespace

int runCheckCommand(const QStringList& arguments) {
    CheckOptions options;
    if (const std::optional<int> exit = parse(arguments, options))
        return *exit;
    QStringList files;
    if (const std::optional<int> exit = collect(options.paths, files))
        return *exit;

    const ProgramFolder folder = ProgramFolder::ofExecutable();
    Settings settings;
    SettingsFile::load(folder.settingsFile(), settings);
    if (options.labour)
        settings.analyseLabourMaterialMachine = *options.labour;
    if (options.tolerance)
        settings.priceTolerance = *options.tolerance;

    StderrProgress progress;
    StderrPrompter prompter(progress);

    QString checkDatabase = options.out;
    if (checkDatabase.isEmpty()) {
        checkDatabase = CreateCheckDatabase(folder, prompter);
        if (checkDatabase == QStringLiteral("失败") || checkDatabase.isEmpty())
            return ExitFailure;
    } else if (!copyTemplate(folder, checkDatabase, prompter)) {
        return ExitFailure;
    }
    progress.message(QStringLiteral("检查数据库：") + checkDatabase);

    Decryptor decryptor(folder.dataFile(QStringLiteral("libdevoduv.so")));
    decryptor.beginRun();
    Connection connection;
    ImportEnvironment env{connection, settings, progress, prompter, decryptor};
    // The next file is read while the current one is written; lines and messages still come
    // out per file, in order, from this thread.
    const qsizetype imported = ImportBidFiles(files, checkDatabase, env, [&](qsizetype i) {
        progress.message(QStringLiteral("解密文件到数据库  %1/%2  %3")
                             .arg(i + 1)
                             .arg(files.size())
                             .arg(files.at(i)));
    });
    if (imported < files.size()) {
        progress.message(QStringLiteral("导入失败：") + files.at(imported));
        return ExitFailure;
    }

    // The checks report nothing when the database cannot be read; make sure it can.
    RecordSet recordSet;
    recordSet.attach(&connection);
    if (!connection.open(checkDatabase) ||
        !recordSet.open(QStringLiteral("select * from 目录表查询"))) {
        progress.message(QStringLiteral("检查数据库无法读取：") + checkDatabase + u'\n' +
                         connection.lastError());
        return ExitFailure;
    }
    recordSet.close();
    connection.close();

    std::array<qint64, 7> counts{};
    QString error;
    QString summary = RunChecks(checkDatabase, connection, recordSet, counts, &error);
    progress.finish();
    if (summary.isEmpty()) {
        progress.message(QStringLiteral("检查失败：") + checkDatabase +
                         (error.isEmpty() ? QString() : u'\n' + error));
        return ExitFailure;
    }
    summary.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    standardOutput() << summary << u'\n' << Qt::flush;
    return ExitSuccess;
}
