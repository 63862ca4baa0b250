#pragma once
// The traffic cars that populate a track (key AINormal): model, colour, stat ranges, driving
// direction and lane ranges, what destroying one gives, and how often each kind appears.

#include "data/Table.h"

#include "foundation/Decimal.h"
#include "foundation/MinMax.h"

#include "engine/core/Types.h"

#include <cstdint>

// What destroying a traffic car gives.
enum class eAINormalDestroyType : int32_t { Gold = 1, Cash = 2, Booster = 3 };

class AINormalRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_modelId = toInt(cells, i);
        m_bodyColor = toHtmlColor(cells, i);
        m_statsSpeeds = tofMinMax(cells, ',', i);
        m_statsAccels = tofMinMax(cells, ',', i);
        m_statsCorners = tofMinMax(cells, ',', i);
        m_statsNitro = tofMinMax(cells, ',', i);
        m_roadDrivingDirections = toiMinMax(cells, ',', i);
        m_roadDrivingLane = toiMinMax(cells, ',', i);
        m_destroyObjectType = static_cast<eAINormalDestroyType>(toInt(cells, i));
        m_destroyObjectValue = toDecimal(cells, i);
        m_appearPercentage = toFloat(cells, i);
    }

    int32_t modelId() const { return m_modelId; }
    const engine::Color& bodyColor() const { return m_bodyColor; }
    eAINormalDestroyType destroyObjectType() const { return m_destroyObjectType; }
    const KorvaneHelper::Decimal& destroyObjectValue() const { return m_destroyObjectValue; }
    float appearPercentage() const { return m_appearPercentage; }

    // A new draw of each stat range, both ends included.
    float speed() const { return m_statsSpeeds.value(); }
    float accel() const { return m_statsAccels.value(); }
    float corner() const { return m_statsCorners.value(); }
    float nitro() const { return m_statsNitro.value(); }
    // A new draw of the driving direction and the lane ranges, both ends included.
    int32_t roadDrivingDirection() const { return m_roadDrivingDirections.value(); }
    int32_t roadDrivingLane() const { return m_roadDrivingLane.value(); }

    int32_t m_modelId = 0;
    engine::Color m_bodyColor;
    KorvaneHelper::fMinMax m_statsSpeeds;  // one cell each: min and max, comma separated
    KorvaneHelper::fMinMax m_statsAccels;
    KorvaneHelper::fMinMax m_statsCorners;
    KorvaneHelper::fMinMax m_statsNitro;
    KorvaneHelper::iMinMax m_roadDrivingDirections;  // eRoadDrivingDirection values
    KorvaneHelper::iMinMax m_roadDrivingLane;
    eAINormalDestroyType m_destroyObjectType{};
    KorvaneHelper::Decimal m_destroyObjectValue;
    float m_appearPercentage = 0.0f;  // weight among the traffic cars

    KH_FIELDS_WITH_BASE(AINormalRow, TableRow, m_modelId, m_bodyColor, m_statsSpeeds, m_statsAccels, m_statsCorners,
                        m_statsNitro, m_roadDrivingDirections, m_roadDrivingLane, m_destroyObjectType,
                        m_destroyObjectValue, m_appearPercentage)
};

class AINormalTable : public Table<AINormalRow> {
public:
    // A row id chosen by the rows' appear weights; when no row weighs more than 0, the id of a
    // row drawn with every row as likely; 0 for an empty table.
    int32_t getAppearRowId() const;
};
