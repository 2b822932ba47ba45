#pragma once

#include "checkfornewversion.h"

#include <QObject>

#include <memory>
#include <optional>

class Clock;
class HyperlinkLabel;
class NetworkHttpGet;
class ProgramFolder;
class QLabel;
class TimerClock;

// The version check of the main window's credit label (超级链接框1), run on the GUI thread's
// event loop: the request, its timeout and the blink are all asynchronous, so the window never
// waits for the maker's server. The check is a child of the label and ends with it.
class VersionCheck : public QObject {
    Q_OBJECT
public:
    struct Options {
        int timeoutMs = 10000;
        Clock* clock = nullptr; // the blink's clock; null: timers on the event loop
    };

    // Makes label a hyperlink to the maker's software page and checks the server named in the
    // settings file (section [网站], MakerLinks); an empty server turns the check off. Returns
    // at once.
    static VersionCheck* start(QLabel& label, const ProgramFolder& folder,
                               const QString& creditLine);
    // Checks server with the given options and returns at once. The label keeps its target.
    static VersionCheck* start(QLabel& label, const QString& server, const QString& creditLine,
                               Options options);

    ~VersionCheck() override;

    // The outcome once the check has ended (the blink may still run), else nothing.
    std::optional<VersionCheckOutcome> outcome() const { return m_outcome; }

signals:
    void finished(VersionCheckOutcome outcome);

private:
    VersionCheck(QLabel& label, Options options);
    void run(const QString& server, const QString& creditLine);

    HyperlinkLabel& m_label;
    std::unique_ptr<NetworkHttpGet> m_http;
    std::unique_ptr<TimerClock> m_timers;
    Clock* m_clock;
    std::optional<VersionCheckOutcome> m_outcome;
};
