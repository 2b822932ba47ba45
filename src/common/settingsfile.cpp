/*
 * Reads and writes the settings INI file. load() fills a Settings from the file, falling back to
 * the default for each missing or unusable key. save() writes the three panel values and mirrors
 * them into the Settings. Booleans are stored as the words 真 and 假. The tolerance box text passes
 * through floorText() on both paths, so the box and the file agree. floorText(), stepText() and
 * toleranceOf() all turn box text into a number through NumberText::parsePrefix, so one text gives
 * one number everywhere.
 */
#include "settingsfile.h"

#include "inifile.h"
#include "numbertext.h"

namespace SettingsFile {

namespace {

// A boolean reads true only when the value equals 真 exactly; a missing key or any other word reads
// false.
const QString True = QStringLiteral("真");
const QString False = QStringLiteral("假");

// A positive number of the section 横向分析, or the default.
void positive(const IniFile& ini, const QString& key, double& value) {
    // The text is trimmed before conversion, so " 5 " counts. A value that is not a number, or is
    // zero or negative, leaves the default untouched: "x" and "-3" both keep it.
    bool ok = false;
    const double read = ini.value(AnalysisSection, key).trimmed().toDouble(&ok);
    if (ok && read > 0)
        value = read;
}
// toInt rejects a fraction, so "2.5" keeps the default for an integer threshold.
void positive(const IniFile& ini, const QString& key, int& value) {
    bool ok = false;
    const int read = ini.value(AnalysisSection, key).trimmed().toInt(&ok);
    if (ok && read > 0)
        value = read;
}

void loadCollusion(const IniFile& ini, CollusionThresholds& thresholds) {
    // Resetting to the defaults first means a key removed from the file cannot leave a value from
    // an earlier load behind.
    thresholds = CollusionThresholds{};
    positive(ini, RatioSpreadKey, thresholds.ratioSpreadPercent);
    positive(ini, RatioKeysKey, thresholds.ratioKeys);
    positive(ini, CorrelationKey, thresholds.correlation);
    positive(ini, CorrelationKeysKey, thresholds.correlationKeys);
    positive(ini, AnomaliesKey, thresholds.sharedAnomalies);
    positive(ini, MaterialDigitsKey, thresholds.materialDigits);
    positive(ini, EvenPercentKey, thresholds.evenPercent);
    positive(ini, EvenRunKey, thresholds.evenRun);
}

} // namespace

QString load(const QString& iniPath, Settings& settings) {
    const IniFile ini(iniPath);
    settings.analyseLabourMaterialMachine = ini.value(Section, AnalyseKey) == True;
    settings.dropTemporaryDatabase = ini.value(Section, DropKey) == True;
    // The tolerance is stored exactly as read, even when it is zero or negative; only the returned
    // box text is floored.
    settings.priceTolerance = toleranceOf(ini.value(Section, ToleranceKey));
    bool ok = false;
    const double deviation = ini.value(AnalysisSection, DeviationKey).trimmed().toDouble(&ok);
    settings.deviationPercent = ok && deviation > 0 ? deviation : Settings{}.deviationPercent;
    // toInt sets ok again, so the result of the deviation read does not carry over to this check.
    const int identical = ini.value(AnalysisSection, IdenticalKey).trimmed().toInt(&ok);
    settings.identicalPricePercent =
        ok && identical > 0 ? identical : Settings{}.identicalPricePercent;
    loadCollusion(ini, settings.collusion);
    settings.reviewer = ini.value(ReviewSection, ReviewerKey).trimmed();
    // The box text comes from the stored float. A file tolerance of -1 gives "0.00" in the box
    // while the settings keep -1.
    return floorText(NumberText::floatText(settings.priceTolerance));
}

bool save(const QString& iniPath, bool analyse, bool drop, QString& boxText, Settings& settings) {
    // The floor runs before writing, so the file, the caller's box and the settings all see the
    // same text; "0" becomes "0.00".
    boxText = floorText(boxText);
    IniFile ini(iniPath);
    // Each write is tried even after one failed, so a partly writable file gets what it can.
    bool written = ini.setValue(Section, AnalyseKey, analyse ? True : False);
    written = ini.setValue(Section, DropKey, drop ? True : False) && written;
    written = ini.setValue(Section, ToleranceKey, boxText) && written;
    // The settings are updated whether or not the writes succeeded; the return value alone reports
    // the failure.
    settings.analyseLabourMaterialMachine = analyse;
    settings.dropTemporaryDatabase = drop;
    settings.priceTolerance = toleranceOf(boxText);
    return written;
}

QString floorText(const QString& boxText) {
    // Text at or below the threshold becomes "0.00": "0.00000005" gives "0.00", while "0.5" is
    // returned unchanged with its own formatting.
    return NumberText::parsePrefix(boxText) > 0.0000001 ? boxText : QStringLiteral("0.00");
}

QString stepText(const QString& boxText, int step) {
    // From "0.05", step -1 gives 0.04. From "0.00", step -1 gives -0.01, which floors back to
    // "0.00", so the spinner never shows a negative value.
    const double value = NumberText::parsePrefix(boxText) + step * 0.01;
    return floorText(NumberText::g13(value));
}

float toleranceOf(const QString& boxText) {
    return static_cast<float>(NumberText::parsePrefix(boxText));
}

} // namespace SettingsFile
