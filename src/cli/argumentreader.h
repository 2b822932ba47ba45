#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// One option a command accepts: its name ("--tolerance") and, for an option that takes a value,
// what the value is in the user's words ("数值"), which the message for a missing value names.
// An empty valueName makes the option a flag.
struct OptionSpec {
    QString name;
    QString valueName;
};

// The texts of one command: its name as typed ("check"), its one-line synopsis and its whole
// help text (both in Chinese).
struct CommandText {
    QString name;
    QString synopsis;
    QString help;
};

// Reads one command's arguments: options as "--name value" or "--name=value", flags, "--" that
// makes every later argument positional, "-" and anything not starting with '-' positional.
// "--help" or "-h" anywhere before "--" asks for the help, whatever else is given. An option
// given twice counts with its last value.
class ArgumentReader {
public:
    explicit ArgumentReader(QList<OptionSpec> options) : m_options(std::move(options)) {}

    // Reads the arguments. False when they are not usable (an unknown option, a missing or empty
    // value, a value given to a flag); error() then says why, in Chinese.
    bool read(const QStringList& arguments);

    const QString& error() const { return m_error; }
    bool helpRequested() const { return m_help; }
    const QStringList& positional() const { return m_positional; }

    bool isSet(const QString& name) const;
    // The option's last value; nullopt when it was not given.
    std::optional<QString> value(const QString& name) const;
    // Of the given flags, the one given last; empty when none was.
    QString lastOf(const QStringList& names) const;

private:
    const OptionSpec* find(const QString& name) const;

    QList<OptionSpec> m_options;
    // Every option read, in order, with its value (empty for a flag).
    QList<std::pair<QString, QString>> m_given;
    QStringList m_positional;
    QString m_error;
    bool m_help = false;
};

// A price tolerance in yuan as typed: a non-negative decimal number. nullopt when the text is
// not one; *error then holds the message.
std::optional<float> ReadTolerance(const QString& text, QString* error);

// Writes "veredo-cli NAME: message" and "用法：" with the synopsis on stderr; returns the usage
// exit code.
int UsageError(const CommandText& command, const QString& message);

// Writes the command's help on stdout; returns the success exit code.
int PrintHelp(const CommandText& command);
