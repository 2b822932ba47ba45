/*
 * Creates a QObject child of the label that owns an HTTP getter and a timer clock. It hands these
 * and the label to CheckForNewVersion, whose callback stores the outcome and emits finished.
 */
#include "versioncheck.h"

#include "hyperlinklabel.h"
#include "makerlinks.h"
#include "networkhttpget.h"
#include "programfolder.h"
#include "timerclock.h"

#include <QLabel>

VersionCheck::VersionCheck(QLabel& label, Options options)
    : QObject(&label), m_label(HyperlinkLabel::of(label)),
      m_http(std::make_unique<NetworkHttpGet>(options.timeoutMs)),
      m_timers(std::make_unique<TimerClock>()),
      m_clock(options.clock ? options.clock : m_timers.get()) {
    setObjectName(QStringLiteral("versionCheck"));
}

VersionCheck::~VersionCheck() = default;

VersionCheck* VersionCheck::start(QLabel& label, const ProgramFolder& folder,
                                  const QString& creditLine) {
    const MakerLinks links = MakerLinks::read(folder.settingsFile());
    HyperlinkLabel::of(label).setTarget(links.homePage);
    return start(label, links.server, creditLine, Options{});
}

VersionCheck* VersionCheck::start(QLabel& label, const QString& server, const QString& creditLine,
                                  Options options) {
    // The label, as the parent, deletes the check along with itself.
    auto* check = new VersionCheck(label, options);
    check->run(server, creditLine);
    return check;
}

void VersionCheck::run(const QString& server, const QString& creditLine) {
    CheckForNewVersion(server, creditLine, *m_http, *m_clock, m_label,
                       [this](VersionCheckOutcome outcome) {
                           m_outcome = outcome;
                           emit finished(outcome);
                       });
}
