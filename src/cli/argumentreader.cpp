/*
 * Parses one command's arguments against the OptionSpec list it was built with. Options are
 * recorded in order with their values, positional arguments are collected separately, and the
 * first problem stops the read with an error text. The lookups then answer from that recorded
 * list, the later occurrence winning. The free functions read a price tolerance and print usage
 * errors and help for a CommandText.
 */
#include "argumentreader.h"

#include "commands.h"
#include "numbertext.h"
#include "programfolder.h"

#include <QDir>

#include <algorithm>

namespace {

// "-x", "--x" and "--", but not "-" alone and not a negative number ("-1", "-.5").
bool looksLikeOption(const QString& argument) {
    // Examples: "" and "-" give false; "-1" and "-.5" give false; "-x", "--x" and "--" give true.
    if (argument.size() < 2 || argument.front() != u'-')
        return false;
    const QChar next = argument.at(1);
    return !(next.isDigit() || next == u'.');
}

} // namespace

bool ArgumentReader::read(const QStringList& arguments) {
    // Help is searched only before the first "--", so in "-- -h" the "-h" is a path. When help is
    // found, read returns true before any unknown option could be reported.
    const auto end = std::find(arguments.begin(), arguments.end(), QStringLiteral("--"));
    m_help = std::any_of(arguments.begin(), end, [](const QString& argument) {
        return argument == u"--help" || argument == u"-h";
    });
    if (m_help)
        return true;

    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Once "--" is seen, every later argument is positional, a second "--" included.
        if (optionsEnded || !argument.startsWith(u'-') || argument == u"-") {
            m_positional << argument;
            continue;
        }
        if (argument == u"--") {
            optionsEnded = true;
            continue;
        }
        QString name = argument;
        std::optional<QString> value;
        // The split is at the first '=', so "--out=a=b.mdb" gives the value "a=b.mdb". Names must
        // match an OptionSpec exactly; a shortened name is unknown.
        if (const qsizetype equals = argument.indexOf(u'='); equals > 0) {
            name = argument.left(equals);
            value = argument.mid(equals + 1);
        }
        const OptionSpec* option = find(name);
        if (!option) {
            m_error = QStringLiteral("未知的选项：") + argument;
            return false;
        }
        if (option->valueName.isEmpty()) {
            if (value) {
                m_error = QStringLiteral("选项 %1 不带数值：%2").arg(name, argument);
                return false;
            }
            m_given.append({name, QString()});
            continue;
        }
        // The next argument is the value unless it reads as an option ("--force", "--"): a
        // forgotten value must not swallow the option after it. A value that really starts
        // with "-" is written "--name=-value"; negative numbers may follow as they are.
        if (!value && i + 1 < arguments.size() && !looksLikeOption(arguments.at(i + 1)))
            value = arguments.at(++i);
        // Both "--out=" and a valued option that ends the list are refused. "--tolerance --force"
        // also lands here, because "--force" is not taken as the value.
        if (!value || value->isEmpty()) {
            m_error = name + QStringLiteral(" 缺少") + option->valueName;
            return false;
        }
        m_given.append({name, *value});
    }
    return true;
}

bool ArgumentReader::isSet(const QString& name) const {
    return std::any_of(m_given.begin(), m_given.end(),
                       [&](const auto& given) { return given.first == name; });
}

std::optional<QString> ArgumentReader::value(const QString& name) const {
    // Searching from the end makes "--out a --out b" give "b".
    for (auto it = m_given.rbegin(); it != m_given.rend(); ++it)
        if (it->first == name)
            return it->second;
    return std::nullopt;
}

QString ArgumentReader::lastOf(const QStringList& names) const {
    // Example: "--labour --no-labour" gives "--no-labour".
    for (auto it = m_given.rbegin(); it != m_given.rend(); ++it)
        if (names.contains(it->first))
            return it->first;
    return {};
}

const OptionSpec* ArgumentReader::find(const QString& name) const {
    const auto it = std::find_if(m_options.begin(), m_options.end(),
                                 [&](const OptionSpec& option) { return option.name == name; });
    // The pointer is into m_options and is valid while the reader lives.
    return it == m_options.end() ? nullptr : &*it;
}

std::optional<float> ReadTolerance(const QString& text, QString* error) {
    // The text must both parse as a number and pass isDecimalLiteral; negatives are refused too.
    const double tolerance = NumberText::parsePrefix(text);
    // Beyond 1e30 the float the settings keep would not hold the number.
    if (!NumberText::isDecimalLiteral(text) || tolerance < 0 || tolerance > 1e30) {
        if (error)
            *error = QStringLiteral("单价允许偏差不是有效的非负数：") + text;
        return std::nullopt;
    }
    return static_cast<float>(tolerance);
}

int UsageError(const CommandText& command, const QString& message) {
    standardError() << QStringLiteral("veredo-cli %1: ").arg(command.name) << message
                    << QStringLiteral("\n用法：") << command.synopsis << u'\n' << Qt::flush;
    return ExitUsage;
}

int PrintHelp(const CommandText& command) {
    // An installed program keeps the user's settings in the user's folder: the help names it.
    QString help = command.help;
    // The folder is only looked at, not prepared, since printing help must not create anything.
    const ProgramFolder folder = ProgramFolder::ofExecutable(ProgramFolder::Preparation::LookOnly);
    if (folder.keepsStateForUser())
        help.replace(QStringLiteral("程序旁 data/设置.ini"),
                     QDir::toNativeSeparators(folder.settingsFile()));
    standardOutput() << help << Qt::flush;
    return ExitSuccess;
}
