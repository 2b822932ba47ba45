#pragma once

#include "appstate.h"

#include <QString>

// The settings kept in data/设置.ini and the rules of the tolerance box of the settings panel.
namespace SettingsFile {

inline const QString Section = QStringLiteral("设置");
inline const QString AnalyseKey = QStringLiteral("是否分析工料机");
inline const QString DropKey = QStringLiteral("是否剔除临时文件");
inline const QString ToleranceKey = QStringLiteral("综合单价允许偏差");
inline const QString AnalysisSection = QStringLiteral("横向分析");
inline const QString DeviationKey = QStringLiteral("单价偏离均价百分比");
inline const QString IdenticalKey = QStringLiteral("报价雷同百分比");
inline const QString RatioSpreadKey = QStringLiteral("比例报价离散百分比");
inline const QString RatioKeysKey = QStringLiteral("比例报价最少项数");
inline const QString CorrelationKey = QStringLiteral("偏差同步相关系数");
inline const QString CorrelationKeysKey = QStringLiteral("偏差同步最少项数");
inline const QString AnomaliesKey = QStringLiteral("相同异常处数");
inline const QString MaterialDigitsKey = QStringLiteral("主材同价最少有效位数");
inline const QString EvenPercentKey = QStringLiteral("等差报价允许偏差百分比");
inline const QString EvenRunKey = QStringLiteral("等差报价最少家数");
inline const QString ReviewSection = QStringLiteral("审查");
inline const QString ReviewerKey = QStringLiteral("审查人");

// Reads the file into settings (missing file or keys give the defaults; a threshold that is
// not a positive number keeps its default) and returns the
// text the tolerance box shows. A tolerance of zero or less shows "0.00" but is kept as read.
QString load(const QString& iniPath, Settings& settings);

// Writes the panel's values and makes them the current settings. boxText is floored first
// and updated. The settings change even when the file cannot be written; false then.
bool save(const QString& iniPath, bool analyse, bool drop, QString& boxText, Settings& settings);

// The floor rule: a box whose number is not above 0.0000001 (zero, negative, not a number)
// shows "0.00"; any other text is kept as it is.
QString floorText(const QString& boxText);

// One press of the spinner: the box's number plus step × 0.01, then the floor rule.
QString stepText(const QString& boxText, int step);

// The number a box text stands for, as a 32-bit float ("abc" -> 0).
float toleranceOf(const QString& boxText);

} // namespace SettingsFile
