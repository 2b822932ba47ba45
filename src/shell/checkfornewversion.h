#pragma once

#include "clock.h"
#include "httpget.h"
#include "linklabel.h"

#include <QString>

#include <functional>

// How a version check ended.
enum class VersionCheckOutcome {
    Off,          // no valid server configured: nothing was fetched
    NoReply,      // unreachable server, error status, timeout or an empty file
    NotNewer,     // no program line, a version that is not a number, equal or older
    NewerVersion, // the label shows the notice and blinks
};

// The version check of one program start. Fetches the version file from the server over
// http, and when it offers a version newer than the credit line's, writes the notice caption
// and the download link into the label and blinks it (Blink). Returns at once; finished (when
// given) runs once with the outcome, on the caller's thread, when the label has its final
// caption (the blink may still run). Every failure leaves the label untouched and shows
// nothing. The ports are borrowed: they must outlive the check, which ends silently when
// http or clock is destroyed first.
void CheckForNewVersion(const QString& server, const QString& creditLine, HttpGet& http,
                        Clock& clock, LinkLabel& label,
                        std::function<void(VersionCheckOutcome)> finished = {});
