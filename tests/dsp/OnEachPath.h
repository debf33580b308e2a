#pragma once

// A fixture for tests that run on the scalar path and on the vector path, in the floating-point mode
// the plug-in renders in. The parameter: true for the scalar path, false for the vector path
// (skipped where the processor has none).
#include "FloatBits.h"
#include "dsp/VectorMath.h"

#include <gtest/gtest.h>

#include <string>

class OnEachPath : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        drum::vecmath::forceScalar(GetParam());
        if (!GetParam() && drum::vecmath::activePath() == drum::vecmath::Path::scalar)
            GTEST_SKIP() << "this processor has no vector path";
    }

    void TearDown() override { drum::vecmath::forceScalar(false); }

    const floatbits::FloatMode mode { true }; // as the plug-in renders
};

inline std::string pathName(const testing::TestParamInfo<bool>& path) { return path.param ? "Scalar" : "Vector"; }
