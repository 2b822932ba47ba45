#pragma once

#include <QString>

#include <array>

class Progress;

// The check phase of a run: counts the rows of the seven check queries of a CheckDatabase and
// writes the counts into its catalogue (目录表, rows 1 to 7) in one transaction.
struct CheckCountResult {
    enum class Outcome {
        Counted, // counts hold the seven counts, the catalogue has them
        Stopped, // a stop was requested; the catalogue is unchanged
        Failed,  // the database could not be read or written; error says why
    };
    Outcome outcome = Outcome::Counted;
    std::array<qint64, 7> counts{};
    QString error;
};

// The checks are counted on two threads at once, each with a read connection of its own; the
// calling thread polls progress while they work and interrupts them within a few milliseconds
// of a stop. progress is used on the calling thread only; its bar counts the checks counted, of
// seven.
CheckCountResult CountChecks(const QString& checkDatabase, Progress& progress);

// The text before a check query's name that counts its rows.
inline const QString CountQuery = QStringLiteral("select count(*) as 记录数量 from ");

// Writes seven counts into the catalogue (目录表, rows 1 to 7) in one transaction; false with the
// database's error when it could not.
bool StoreCheckCounts(const QString& checkDatabase, const std::array<qint64, 7>& counts,
                      QString& error);
