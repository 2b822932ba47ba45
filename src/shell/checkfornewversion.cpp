/*
 * Runs one version check. It builds the version file address from the server, fetches it, and
 * turns the reply into a notice. When the offer is newer, it writes the notice into the label and
 * starts the blink; every path reports its outcome through finished.
 */
#include "checkfornewversion.h"

#include "blink.h"
#include "versionnotice.h"

void CheckForNewVersion(const QString& server, const QString& creditLine, HttpGet& http,
                        Clock& clock, LinkLabel& label,
                        std::function<void(VersionCheckOutcome)> finished) {
    // Wraps finished so each exit can report without first testing for an empty callback.
    auto report = [finished](VersionCheckOutcome outcome) {
        if (finished)
            finished(outcome);
    };
    const QUrl url = VersionNotice::serverUrl(server, VersionNotice::VersionFilePath);
    if (url.isEmpty()) {
        report(VersionCheckOutcome::Off);
        return;
    }
    // The reply comes later, so the callback copies the texts and report but keeps only references
    // to clock and label.
    http.get(url, [server, creditLine, &clock, &label, report](const HttpReply& reply) {
        if (!reply.ok() || reply.body.isEmpty()) {
            report(VersionCheckOutcome::NoReply);
            return;
        }
        const auto notice = VersionNotice::noticeFor(reply.body, creditLine, server);
        if (!notice) {
            report(VersionCheckOutcome::NotNewer);
            return;
        }
        label.setCaption(notice->caption);
        label.setTarget(notice->link);
        Blink::start(clock, [&label](quint32 colour) { label.setColour(colour); });
        report(VersionCheckOutcome::NewerVersion);
    });
}
