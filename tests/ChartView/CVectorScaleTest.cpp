// CVectorScaleTest.cpp: the factor between vector values (m/s) and pixels.
#include "QvLibC/ChartView/QvVectorScale.h"

#include <gtest/gtest.h>

TEST(CVectorScale, FactorsInFixedAndSegmentModeWithAndWithoutTenfold)
{
    struct Row {
        const char* name;
        int32_t fixedMode;
        float viewScale;          // metres per pixel
        bool tenfold;
        float factor;             // m/s per pixel
    };
    const Row rows[] = {
        // 1 m/s is 50 pixels at the fixed factor.
        {"fixed", 1, 10.0f, false, 0.02f},
        {"fixed tenfold", 1, 10.0f, true, 0.002f},
        {"fixed ignores the view scale", 1, 250.0f, false, 0.02f},
        // 1 m/s covers 600 m in 5 x 120 s: 60 pixels at 10 m per pixel.
        {"segments", 0, 10.0f, false, 1.0f / 60.0f},
        {"segments tenfold", 0, 10.0f, true, 1.0f / 600.0f},
        {"segments at 3 m per pixel", 0, 3.0f, false, 1.0f / 200.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CVectorScale scale;
        scale.FixedMode = row.fixedMode;
        scale.ViewScale = row.viewScale;
        scale.Tenfold = row.tenfold;
        EXPECT_FLOAT_EQ(scale.GetFactor(), row.factor);
        EXPECT_FLOAT_EQ(scale.GetBaseFactor(), row.tenfold ? row.factor * 10.0f : row.factor);
    }
}

TEST(CVectorScale, LevelValuesAndSegmentsStartAsTheViewDrawsThem)
{
    const CVectorScale scale;
    EXPECT_EQ(scale.OffsetScale, 25.0f);
    EXPECT_EQ(scale.SegmentCount * scale.SegmentTime, 600);
    EXPECT_FLOAT_EQ(1.0f / scale.GetFactor(), 50.0f);   // pixels per m/s
}
