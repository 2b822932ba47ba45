/*
 * Puts a copy of the built veredo-cli into a fresh test folder and runs it there with QProcess,
 * collecting its exit code and both output streams. setTolerance edits the settings file that this
 * copy reads on its next run.
 */
#include "clifolder.h"

#include "inifile.h"
#include "settingsfile.h"

#include <QFile>
#include <QProcess>

CliFolder::CliFolder() {
    program = folder.path() + QStringLiteral("/veredo-cli");
    QFile::copy(TestFolder::builtProgramFolder() + QStringLiteral("/veredo-cli"), program);
    // Adds the owner-execute bit to whatever permissions the copy has, so command can start it.
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
}

CliRun CliFolder::command(const QStringList& arguments) const {
    QProcess process;
    process.setWorkingDirectory(folder.path());
    process.start(program, arguments);
    CliRun result;
    // A run that outlives the 120000 ms wait returns the default CliRun: exitCode -1 and empty
    // streams.
    if (!process.waitForFinished(120000))
        return result;
    // An abnormal exit maps to -2, because exitCode() carries no meaning after a crash.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

bool CliFolder::setTolerance(const QString& tolerance) const {
    IniFile ini(folder.programFolder().settingsFile());
    return ini.setValue(SettingsFile::Section, SettingsFile::ToleranceKey, tolerance);
}
