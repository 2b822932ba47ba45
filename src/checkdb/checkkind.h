#pragma once

#include "checknames.h"

#include <QByteArrayView>

#include <array>
#include <optional>

// The seven checks of a CheckDatabase. Each counts into the catalogue row whose ID is its
// value, runs its stored query (CheckNames::CheckQueries, in this order) and labels the rows it
// finds (检查结果) in the report it fills:
// checks 1 to 3 the unit-price report, 4 to 6 the material report, 7 the measures report.
enum class CheckKind : quint8 {
    ZeroUnitPrice = 1,                  // 综合单价为0查询, 单价为0
    UnitPriceByNameUnitDescription = 2, // 综合单价不一致一查询
    UnitPriceByNameUnit = 3,            // 综合单价不一致二查询
    EmptyMaterialUnit = 4,              // 主材表单位为空查询, 单位为空
    ZeroMaterialPrice = 5,              // 主材表单价为0查询, 单价为0
    MaterialPrices = 6,                 // 主材表单价不一致查询
    ZeroMeasure = 7,                    // 措施费为0查询, 措施费为0
};

namespace CheckKinds {

// Every check, in catalogue order.
inline constexpr std::array<CheckKind, 7> All = {
    CheckKind::ZeroUnitPrice,       CheckKind::UnitPriceByNameUnitDescription,
    CheckKind::UnitPriceByNameUnit, CheckKind::EmptyMaterialUnit,
    CheckKind::ZeroMaterialPrice,   CheckKind::MaterialPrices,
    CheckKind::ZeroMeasure,
};

// The ID of the catalogue row that counts the check's findings.
constexpr int catalogueId(CheckKind kind) {
    return static_cast<int>(kind);
}

// The label its rows carry in their report.
inline const QString& label(CheckKind kind) {
    switch (kind) {
    case CheckKind::ZeroUnitPrice:
        return CheckNames::LabelZeroUnitPrice;
    case CheckKind::UnitPriceByNameUnitDescription:
        return CheckNames::LabelByNameUnitDescription;
    case CheckKind::UnitPriceByNameUnit:
        return CheckNames::LabelByNameUnit;
    case CheckKind::EmptyMaterialUnit:
        return CheckNames::LabelEmptyUnit;
    case CheckKind::ZeroMaterialPrice:
        return CheckNames::LabelZeroMaterialPrice;
    case CheckKind::MaterialPrices:
        return CheckNames::LabelMaterialPrices;
    case CheckKind::ZeroMeasure:
        break;
    }
    return CheckNames::LabelZeroMeasure;
}

// The check that found a row of the unit-price report, read from the label (UTF-8) its query
// stored with it: a stored or saved row names its check by nothing else. None for an empty or
// unknown label.
inline std::optional<CheckKind> ofUnitPriceLabel(QByteArrayView stored) {
    static const std::array<std::pair<QByteArray, CheckKind>, 3> labels = {{
        {label(CheckKind::ZeroUnitPrice).toUtf8(), CheckKind::ZeroUnitPrice},
        {label(CheckKind::UnitPriceByNameUnitDescription).toUtf8(),
         CheckKind::UnitPriceByNameUnitDescription},
        {label(CheckKind::UnitPriceByNameUnit).toUtf8(), CheckKind::UnitPriceByNameUnit},
    }};
    for (const auto& [text, kind] : labels)
        if (stored == text)
            return kind;
    return std::nullopt;
}

} // namespace CheckKinds
